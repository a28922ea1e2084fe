#include "trackchecksums.h"

#include <zlib.h>

#include <cstdlib>

namespace qm::verify {

namespace {

uint16_t Magnitude(uint16_t raw) {
  const int value = static_cast<int16_t>(raw);
  return static_cast<uint16_t>(std::abs(value));
}

}  // namespace

// zlib's CRC-32 is the same checksum, many times faster than a byte table.
uint32_t Crc32(const void* data, size_t bytes, uint32_t previous) {
  return static_cast<uint32_t>(crc32_z(previous, static_cast<const Bytef*>(data), bytes));
}

TrackChecksums::TrackChecksums(uint64_t totalSamples, bool firstTrack, bool lastTrack)
    :  // Position 2940 is the first one summed: the scheme leaves out 2939 samples, not 2940.
      m_from(firstTrack ? kEdgeSkipSamples : 1),
      m_to(lastTrack ? (totalSamples > kEdgeSkipSamples ? totalSamples - kEdgeSkipSamples : 0)
                     : UINT64_MAX) {}

void TrackChecksums::Add(const void* pcm, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(pcm);
  m_values.crc32 = Crc32(p, bytes, m_values.crc32);
  while (bytes > 0 && m_carryBytes > 0) {
    m_carry[m_carryBytes++] = *p++;
    --bytes;
    if (m_carryBytes == 4) {
      m_carryBytes = 0;
      AddSample(m_carry[0] | m_carry[1] << 8 | m_carry[2] << 16 | uint32_t(m_carry[3]) << 24);
    }
  }
  for (; bytes >= 4; bytes -= 4, p += 4)
    AddSample(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  while (bytes-- > 0) m_carry[m_carryBytes++] = *p++;
}

ChecksumValues TrackChecksums::Values() const {
  ChecksumValues values = m_values;
  if (values.samples < uint64_t(kOffsetSector + 1) * kSamplesPerSector) values.frame450 = 0;
  return values;
}

void TrackChecksums::AddSample(uint32_t sample) {
  const uint64_t position = ++m_values.samples;
  const uint16_t left = Magnitude(sample & 0xFFFF), right = Magnitude(sample >> 16);
  if (left > m_values.peak) m_values.peak = left;
  if (right > m_values.peak) m_values.peak = right;
  if (position >= m_from && position <= m_to) {
    const uint64_t product = uint64_t(sample) * (position & 0xFFFFFFFFu);
    m_values.arV1 += static_cast<uint32_t>(product);
    m_hi += static_cast<uint32_t>(product >> 32);
    m_values.arV2 = m_values.arV1 + m_hi;
  }
  const uint64_t sectorStart = uint64_t(kOffsetSector) * kSamplesPerSector;
  if (position > sectorStart && position <= sectorStart + kSamplesPerSector)
    m_values.frame450 += sample * static_cast<uint32_t>(position - sectorStart);
}

}  // namespace qm::verify
