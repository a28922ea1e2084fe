// The engine's side of a parallel rip: the drive read as a track source, and a sink per output
// format (WAV, WMA, FLAC and Opus written in-process, MP3 and OGG by one encoder process per
// track).
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "bass.h"
#include "discmetadata.h"
#include "extraction.h"
#include "paralleljob.h"

namespace qm::ripping {

// Reads a drive's tracks through decoding streams. Runs on the reader thread only. A track ends
// complete only when every byte its stream said it holds was read: a stream that stops short or
// goes away fails the track.
// A failure is reported as the routine of `format` reported it: its box, or for the external
// encoders a line in the error log.
class CdTrackSource : public TrackSource {
 public:
  CdTrackSource(DWORD drive, DWORD blockBytes, std::optional<OutputFormat> format = std::nullopt)
      : m_drive(drive), m_blockBytes(blockBytes), m_format(format) {}
  ~CdTrackSource() override { Close(); }
  bool Open(int32_t index, QString* reason) override;
  bool Read(PcmBlock* block, QString* reason) override;
  void Close() override;
  std::optional<TrackMessage> FailureMessage() const override;
  std::vector<int> Issues() const override;
  void ColdStart() override { BASS_CD_ColdStart(m_drive); }
  // The stream of the track being read, 0 between tracks.
  HSTREAM Stream() const { return m_stream; }

 private:
  void Failed(bool opening, int code);

  DWORD m_drive;
  DWORD m_blockBytes;
  std::optional<OutputFormat> m_format;
  HSTREAM m_stream = 0;
  int32_t m_index = 0;
  bool m_openFailed = false;
  int m_code = 0;
  uint64_t m_length = 0;     // the stream's bytes, as it said when it was opened
  uint64_t m_delivered = 0;  // the bytes read from it so far
};

// Where a track goes, set on the job's thread before encoding starts: the file (named from the
// job's template, its sub-folders made) and, for WMA, its tags.
struct TrackTarget {
  QString path;
  WmaTagList wmaTags;
};

struct SinkSetup {
  RipFormat format;
  std::map<int32_t, TrackTarget> targets;  // by engine track index
  // The disc whose tags MP3, OGG, FLAC and Opus files get before they go in place; none when
  // null.
  std::shared_ptr<const metadata::DiscMetadata> tags;
};

// The sinks for a format: WAV, WMA, FLAC and Opus written in-process, MP3 and OGG by one encoder
// process per track. Null with a reason when the format cannot be written at all (none chosen,
// no bitrate). A missing encoder program fails each track instead.
SinkFactory MakeSinkFactory(const SinkSetup& setup, QString* reason);

// The bytes the reader hands over at a time for a format.
DWORD ReadBlockBytes(const RipFormat& format);

// The external encoder program a format needs ("lame", "oggenc"); empty for in-process formats.
QString EncoderProgramOf(const RipFormat& format);

}  // namespace qm::ripping
