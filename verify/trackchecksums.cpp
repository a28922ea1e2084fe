#include "trackchecksums.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace qm::verify {

namespace {

constexpr uint64_t kSectorStart = uint64_t(kOffsetSector) * kSamplesPerSector;
// Positions after kWindowStart up to kWindowStart + kWindowSamples are kept for the search.
constexpr uint64_t kWindowStart = kSectorStart - kMaxPressingOffset;
constexpr size_t kWindowSamples = kSamplesPerSector + 2 * kMaxPressingOffset;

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
    : m_window(kWindowSamples),
      // Position 2940 is the first one summed: the scheme leaves out 2939 samples, not 2940.
      m_from(firstTrack ? kEdgeSkipSamples : 1),
      m_to(lastTrack ? (totalSamples > kEdgeSkipSamples ? totalSamples - kEdgeSkipSamples : 0)
                     : UINT64_MAX) {}

TrackChecksums SumsForTrack(const DiscToc& toc, int number, uint64_t totalSamples) {
  const bool noToc = toc.tracks.empty();
  return TrackChecksums(totalSamples, noToc ? number == 1 : number == toc.FirstAudioNumber(),
                        noToc || number == toc.LastAudioNumber());
}

void TrackChecksums::Add(const void* pcm, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(pcm);
  m_values.crc32 = Crc32(p, bytes, m_values.crc32);
  while (bytes > 0 && m_carryBytes > 0) {
    m_carry[m_carryBytes++] = *p++;
    --bytes;
    if (m_carryBytes == 4) {
      m_carryBytes = 0;
      AddSamples(m_carry, 1);
    }
  }
  AddSamples(p, bytes / 4);
  p += bytes / 4 * 4;
  bytes %= 4;
  while (bytes-- > 0) m_carry[m_carryBytes++] = *p++;
}

ChecksumValues TrackChecksums::Values() const {
  ChecksumValues values = m_values;
  if (values.samples < uint64_t(kOffsetSector + 1) * kSamplesPerSector) values.frame450 = 0;
  if (values.samples < kWindowStart + kWindowSamples) return values;
  // Sector 450 shifted by o weights the kept samples o + 2939 + 1 .. o + 2939 + 588 by 1..588.
  // Sliding one sample on takes the plain sum of the 588 once off the weighted sum and adds the
  // new sample with weight 588, so the whole search is a few thousand steps.
  values.frame450ByOffset.resize(2 * kMaxPressingOffset + 1);
  uint32_t weighted = 0, plain = 0;
  for (uint32_t k = 0; k < kSamplesPerSector; ++k) {
    weighted += m_window[k] * (k + 1);
    plain += m_window[k];
  }
  for (size_t i = 0;; ++i) {
    values.frame450ByOffset[i] = weighted;
    if (i + 1 == values.frame450ByOffset.size()) break;
    const uint32_t in = m_window[i + kSamplesPerSector];
    weighted += in * kSamplesPerSector - plain;
    plain += in - m_window[i];
  }
  return values;
}

// The sums run in locals for the whole block: the samples come through a byte pointer, which may
// alias any member, so summing into the members would store and reload each of them per sample.
void TrackChecksums::AddSamples(const uint8_t* p, size_t count) {
  uint64_t position = m_values.samples;
  uint32_t v1 = m_values.arV1, hi = m_hi, frame = m_values.frame450;
  uint16_t peak = m_values.peak;
  const uint64_t from = m_from, to = m_to;
  const uint64_t sectorStart = kSectorStart;
  uint32_t* window = m_window.data();
  for (size_t i = 0; i < count; ++i, p += 4) {
    const uint32_t sample = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    ++position;
    peak = std::max({peak, Magnitude(sample & 0xFFFF), Magnitude(sample >> 16)});
    if (position >= from && position <= to) {
      const uint64_t product = uint64_t(sample) * (position & 0xFFFFFFFFu);
      v1 += static_cast<uint32_t>(product);
      hi += static_cast<uint32_t>(product >> 32);
    }
    if (position > sectorStart && position <= sectorStart + kSamplesPerSector)
      frame += sample * static_cast<uint32_t>(position - sectorStart);
    if (position > kWindowStart && position <= kWindowStart + kWindowSamples)
      window[position - kWindowStart - 1] = sample;
  }
  m_values.samples = position;
  m_values.arV1 = v1;
  m_hi = hi;
  m_values.arV2 = v1 + hi;
  m_values.frame450 = frame;
  m_values.peak = peak;
}

}  // namespace qm::verify
