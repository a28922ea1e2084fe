/*
 * Splits the incoming disc bytes at two fixed borders: the lead-in and lead-out are kept raw,
 * while the core between them goes straight into a running CRC. Crc() then sums just the kept ends
 * of a shifted window and joins them to the core by length, and FindOffset() repeats that per
 * candidate shift until one matches. Bytes must arrive in order, since m_bytes alone decides where
 * they belong.
 */
#include "disccrc.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qm::ctdb {

DiscCrc::DiscCrc(const Layout& layout)
    : m_layout(layout),
      m_coreBegin(4 * uint64_t(kStride)),
      m_coreEnd(2 * (layout.words - layout.lastStride - kStride)),
      m_head(m_coreBegin),
      m_tail(layout.Bytes() - m_coreEnd) {}

// One piece may span all three regions, so each step takes its share and moves `at` on. With rows
// of 11760 words, a first piece of 50000 bytes puts 47040 in m_head and, on a long enough disc,
// 2960 in the core CRC.
void DiscCrc::Add(const void* pcm, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(pcm);
  const uint64_t end = std::min<uint64_t>(m_bytes + bytes, m_layout.Bytes());
  uint64_t at = m_bytes;
  if (at < m_coreBegin) {
    const uint64_t n = std::min(end, m_coreBegin) - at;
    std::memcpy(m_head.data() + at, p + (at - m_bytes), n);
    at += n;
  }
  if (at < end && at < m_coreEnd) {
    const uint64_t n = std::min(end, m_coreEnd) - at;
    m_coreCrc = uint32_t(crc32_z(m_coreCrc, p + (at - m_bytes), n));
    at += n;
  }
  if (at < end) std::memcpy(m_tail.data() + (at - m_coreEnd), p + (at - m_bytes), end - at);
  m_bytes += bytes;
}

std::optional<uint32_t> DiscCrc::Crc(int offset) const {
  if (!Complete() || std::abs(offset) > kMaxOffset) return std::nullopt;
  // The window is the kept lead-in from its shifted start, the core, then the kept lead-out up
  // to its shifted end.
  const uint64_t headBegin = 2 * m_layout.CrcBegin(offset);
  const uint64_t tailEnd = 2 * m_layout.CrcEnd(offset) - m_coreEnd;
  uLong crc = crc32_z(0, m_head.data() + headBegin, m_head.size() - headBegin);
  crc = crc32_combine64(crc, m_coreCrc, z_off64_t(m_coreEnd - m_coreBegin));
  const uLong tail = crc32_z(0, m_tail.data(), tailEnd);
  return uint32_t(crc32_combine64(crc, tail, z_off64_t(tailEnd)));
}

std::optional<uint16_t> DiscCrc::KeptWord(uint64_t index) const {
  const uint64_t at = 2 * index;
  // The buffers start zeroed, so without this test a word not yet added would read as silence.
  if (at + 2 > m_bytes) return std::nullopt;
  if (at + 2 <= m_coreBegin) return uint16_t(m_head[at] | (m_head[at + 1] << 8));
  if (at >= m_coreEnd && at + 2 <= m_layout.Bytes())
    return uint16_t(m_tail[at - m_coreEnd] | (m_tail[at - m_coreEnd + 1] << 8));
  return std::nullopt;
}

std::optional<OffsetMatch> DiscCrc::FindOffset(const std::vector<uint32_t>& crcs,
                                               int maxOffset) const {
  if (!Complete() || crcs.empty()) return std::nullopt;
  maxOffset = std::min(maxOffset, kMaxOffset);
  for (int distance = 0; distance <= maxOffset; ++distance) {
    for (int offset : {distance, -distance}) {
      // Crc() has a value here: the disc is complete and maxOffset is clamped to kMaxOffset.
      const uint32_t crc = *Crc(offset);
      if (std::find(crcs.begin(), crcs.end(), crc) != crcs.end()) return OffsetMatch{offset, crc};
      if (distance == 0) break;
    }
  }
  return std::nullopt;
}

}  // namespace qm::ctdb
