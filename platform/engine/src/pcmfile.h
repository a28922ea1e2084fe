// The data files behind a disc image's tracks, read as 2352-byte CD sectors of 16-bit
// little-endian stereo PCM at 44100 Hz.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm::engine {

enum class PcmFileKind {
  RawLittleEndian,  // BINARY: raw sectors as on the disc
  RawBigEndian,     // MOTOROLA: raw sectors with every sample byte-swapped
  Decoded,          // WAVE, AIFF, FLAC...: decoded through libsndfile
};

// One open data file. Not shared between threads: each reader opens its own.
class PcmFile {
 public:
  virtual ~PcmFile() = default;
  // Whole sectors in the file; a decoded file's last partial sector counts, padded with silence.
  virtual uint64_t Sectors() const = 0;
  // Reads up to `count` sectors from `first` into `out`. Returns the sectors read (fewer only at
  // the end of the file), or -1 when the file cannot be read.
  virtual int Read(uint64_t first, uint32_t count, uint8_t* out) = 0;
};

// Opens a data file; null with an error text when it cannot be opened or is not CD audio.
std::unique_ptr<PcmFile> OpenPcmFile(const std::string& path, PcmFileKind kind, std::string* why);

}  // namespace qm::engine
