// The CD-TEXT block handed out by BASS_CD_GetID: "TAGn=value" texts, each ended by a NUL, the
// block ended by an empty text.
#pragma once

#include <string>
#include <string_view>

namespace qm::engine {

// Returns the text as UTF-8: unchanged when it already is valid UTF-8, else read as Latin-1.
std::string ToUtf8(std::string_view text);

class CdTextBuilder {
 public:
  // Adds TAGn=value; n is 0 for the disc, else the track number from 1. A value is cut at its
  // first NUL, CR or LF so it stays one entry; empty and all-blank values are skipped.
  void Add(std::string_view tag, unsigned number, std::string_view value);
  bool Empty() const { return m_block.empty(); }
  // The finished block with its closing empty text, or "" when nothing was added.
  std::string Block() const;

 private:
  std::string m_block;
};

}  // namespace qm::engine
