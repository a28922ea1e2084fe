// The engine's side of a parallel rip: the drive read as a track source, and a sink per output
// format (WAV and WMA written in-process, MP3 and OGG by one encoder process per track).
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "bass.h"
#include "paralleljob.h"

namespace qm::ripping {

// Reads a drive's tracks through decoding streams. Runs on the reader thread only.
class CdTrackSource : public TrackSource {
 public:
  CdTrackSource(DWORD drive, DWORD blockBytes) : m_drive(drive), m_blockBytes(blockBytes) {}
  ~CdTrackSource() override { Close(); }
  bool Open(int32_t index, QString* reason) override;
  bool Read(PcmBlock* block, QString* reason) override;
  void Close() override;

 private:
  DWORD m_drive;
  DWORD m_blockBytes;
  HSTREAM m_stream = 0;
};

// WMA tags as name and text, in the order the tag boxes give them.
using WmaTagList = std::vector<std::pair<QString, QString>>;

struct SinkSetup {
  DWORD drive = 0;  // the drive read, whose image files are never written
  RipFormat format;
  QString folder;
  WmaTagList wmaTags;
};

// The sinks for a format; null with a reason when the format cannot be written at all (no WMA
// rate, an unknown encoder code). A missing encoder program fails each track instead.
SinkFactory MakeSinkFactory(const SinkSetup& setup, QString* reason);

// The bytes the reader hands over at a time for a format.
DWORD ReadBlockBytes(const RipFormat& format);

// The external encoder program a format needs ("lame", "oggenc"); empty for in-process formats.
QString EncoderProgramOf(const RipFormat& format);

}  // namespace qm::ripping
