// The program's own WAVE file writer: a 44-byte PCM header, then the data as delivered.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mainstate.h"
#include "outputfile.h"

namespace qm::ripping {

// Fills `header` for a stream's format: channels limited to 2 (never converted), 8 bits when the
// 8-bit sample flag is set, else 16; sizes 0. Returns the channel count used.
int16_t FillWaveHeader(WaveHeaderRecord& header, DWORD streamChannels, DWORD sampleRate,
                       DWORD streamFlags);

// The three pieces of the header as they are written: 12, 24 and 8 bytes, little-endian.
QByteArray WaveHeaderRiffPart(const WaveHeaderRecord& header);    // offsets 0..11
QByteArray WaveHeaderFormatPart(const WaveHeaderRecord& header);  // offsets 12..35
QByteArray WaveHeaderDataPart(const WaveHeaderRecord& header);    // offsets 36..43

// A WAVE file written under a temporary name and put in place by Commit; one that is never
// committed is removed, and an older file of the same name stays as it was.
class WaveFile {
 public:
  WaveFile() = default;
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  bool Open(const QString& path, FileError* error);
  // Writes the header in its three pieces at the start of the file.
  bool WriteHeader(const WaveHeaderRecord& header, FileError* error);
  // Appends every byte given, gathering small blocks into larger writes; a short write (a full
  // disk) is an error, here or at the next PatchSizes or Commit.
  bool Append(const void* data, size_t bytes, FileError* error);
  // Sets RIFF size (offset 4) to dataBytes + 36 and data size (offset 40) to dataBytes.
  bool PatchSizes(uint32_t dataBytes, FileError* error);
  // Stores the file under its name; false when the system reports that data could not be
  // stored (the file is then gone).
  bool Commit(FileError* error);

 private:
  static constexpr size_t kPendingBytes = 1 << 20;
  bool Flush(FileError* error);
  bool WriteAll(const void* data, size_t bytes, FileError* error);
  bool WriteAt(const void* data, size_t bytes, int64_t offset, FileError* error);
  OutputFile m_file;
  std::vector<char> m_pending;  // appended, not yet written
};

}  // namespace qm::ripping
