// The database's CRC of a disc's audio, summed as the audio is read in disc order: the standard
// CRC-32 (zip's) of the little-endian words of rows 1.. up to the lead-out, that is without the
// first 5880 samples and the last lastStride / 2 (CUETools' AccurateRipVerify.CTDBCRC). The
// first two rows and the last stride + lastStride words are kept, so that the CRC can be had at
// any shift within kMaxOffset afterwards without a second read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctdblayout.h"

namespace qm::ctdb {

struct OffsetMatch {
  int offset = 0;
  uint32_t crc = 0;
};

class DiscCrc {
 public:
  explicit DiscCrc(const Layout& layout);

  // 16-bit little-endian stereo PCM of the disc in order, in pieces of any size. Bytes past the
  // disc's end are counted but not summed.
  void Add(const void* pcm, size_t bytes);

  const Layout& layout() const { return m_layout; }
  uint64_t BytesAdded() const { return m_bytes; }
  bool Complete() const { return m_bytes == m_layout.Bytes(); }

  // The CRC of the window shifted by `offset` samples: the value the database holds for a
  // pressing whose sample i + offset is this rip's sample i. nullopt until Complete(), or when
  // |offset| > kMaxOffset.
  std::optional<uint32_t> Crc(int offset = 0) const;

  // Word `index` of the disc when it lies in the kept lead-in rows (0 and 1) or lead-out (the
  // last stride + lastStride words); nullopt otherwise or before it was added.
  std::optional<uint16_t> KeptWord(uint64_t index) const;

  // The offset nearest 0 (within maxOffset either way) at which the CRC is one of `crcs`.
  std::optional<OffsetMatch> FindOffset(const std::vector<uint32_t>& crcs,
                                        int maxOffset = kMaxOffset) const;

 private:
  Layout m_layout;
  uint64_t m_bytes = 0;
  uint64_t m_coreBegin;  // bytes: the end of the kept lead-in rows
  uint64_t m_coreEnd;    // bytes: the start of the kept lead-out
  uint32_t m_coreCrc = 0;
  std::vector<uint8_t> m_head;  // bytes [0, m_coreBegin)
  std::vector<uint8_t> m_tail;  // bytes [m_coreEnd, Bytes())
};

}  // namespace qm::ctdb
