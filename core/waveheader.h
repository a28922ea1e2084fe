// The 44-byte RIFF/WAVE header record.
#pragma once

#include <cstdint>

namespace qm {

// Fields in file order.
struct WaveHeaderRecord {
  char riff[4] = {'R', 'I', 'F', 'F'};
  // Bytes after this field: 36 plus dataSize when no other chunk follows.
  uint32_t riffSize = 0;
  char wave[4] = {'W', 'A', 'V', 'E'};
  char fmt[4] = {'f', 'm', 't', ' '};
  // Size of the fields from formatTag to bitsPerSample: 2+2+4+4+2+2.
  uint32_t fmtSize = 16;
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  char data[4] = {'d', 'a', 't', 'a'};
  uint32_t dataSize = 0;
};
// Padding between fields would shift the layout when the record is written as raw bytes.
static_assert(sizeof(WaveHeaderRecord) == 44, "the WAVE header is 44 bytes");

}  // namespace qm
