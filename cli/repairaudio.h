// The lossless track files of a rip as a repair reads and rewrites them: WAV and FLAC, 16-bit
// stereo at 44.1 kHz. A repaired file goes to a temporary name (ripping::OutputFile); a WAV
// file keeps every byte but the corrected samples, a FLAC file is encoded again and keeps its
// tags and pictures.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "outputfile.h"
#include "paritydecoder.h"

namespace qm::cli {

struct TrackAudio {
  QString path;
  uint64_t samples = 0;  // stereo samples
  bool flac = false;
};

// False with the reason: a lossy file ("re-encode..."), a missing file, or not CD audio.
bool ProbeTrackAudio(const QString& path, TrackAudio* audio, QString* error);

using PcmSink = std::function<void(const uint8_t* pcm, size_t bytes)>;
// The file's samples as 16-bit little-endian stereo PCM, in order.
bool ReadTrackPcm(const QString& path, const PcmSink& sink, QString* error);

// Writes the file with the plan's corrections into `out` (created for the file's own name);
// `firstByte` is where the file's audio starts in the disc's.
bool WriteRepairedTrack(const TrackAudio& audio, uint64_t firstByte, const ctdb::RepairPlan& plan,
                        ripping::OutputFile* out, QString* error);

}  // namespace qm::cli
