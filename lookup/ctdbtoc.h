// A disc's table of contents as the CUETools database knows it: the TOC text its lookup takes,
// the TOC id it files the disc under, and the length of the audio its CRC and parity cover.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "lookupids.h"

namespace qm::lookup {

struct CtdbSpan {
  int firstIndex = 0;  // the first and last audio tracks (indexes into DiscToc::tracks)
  int lastIndex = 0;
  int leadOut = 0;  // LBA where the audio ends: before the session gap of a trailing data track
  // Where the audio the CRC and parity cover starts: sector 0 when the disc opens with audio, so
  // that a hidden first track before track 1 counts too; else the first audio track's start.
  int StartLba(const DiscToc& toc) const {
    return firstIndex == 0 ? 0 : toc.tracks[firstIndex].lba;
  }
  uint64_t Samples(const DiscToc& toc) const { return uint64_t(leadOut - StartLba(toc)) * 588; }
};

// The audio part of the disc, or nullopt with the reason when the contents make no disc.
std::optional<CtdbSpan> CtdbAudioSpan(const DiscToc& toc, QString* error);

// Every track's start LBA then the lead-out, joined by ':', a data track's start marked with a
// leading '-': "0:11413:25024:-45713:55220".
QString CtdbTocText(const DiscToc& toc);

// The text back into a table of contents (tracks numbered 1..), or nullopt when it is not one:
// 1 to 99 tracks, each start after the one before, and the lead-out last.
std::optional<DiscToc> ParseCtdbToc(const QString& text);

// The SHA-1 of the hex text of each audio track's start after the first and of the audio's end,
// relative to the first audio track, padded with "0" to 100 values, in base64 with ".", "_" and
// "-" for "+", "/" and "=" (CUETools' CDImageLayout.TOCID): "VukMWWItblELRM.CEFpXxw0FlME-".
std::optional<QString> CtdbTocId(const DiscToc& toc, QString* error);

}  // namespace qm::lookup
