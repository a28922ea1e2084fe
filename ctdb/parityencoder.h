// The database's parity of a disc, computed as the audio is read in disc order: for every column
// of the layout, the remainder of the column's data (row 1 first, as the highest degree) times
// x^8 divided by the generator (x - 1)(x - 2)...(x - 2^7), a systematic Reed-Solomon code that
// corrects four damaged words per column (CUETools' CalcPar8). The columns are 11760 words
// apart, so a run of damage up to 40 sectors long costs each column at most four words.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ctdblayout.h"

namespace qm::ctdb {

class ParityEncoder {
 public:
  explicit ParityEncoder(const Layout& layout);

  // 16-bit little-endian stereo PCM of the disc in order, in pieces of any size.
  void Add(const void* pcm, size_t bytes);

  const Layout& layout() const { return m_layout; }
  bool Complete() const { return m_words == m_layout.words && m_carryBytes == 0; }
  // kParityWords words per column, column 0 first: what the database stores and what repair
  // compares with.
  const std::vector<uint16_t>& Words() const { return m_parity; }
  // Words() as little-endian bytes (kParityBytes).
  QByteArray Bytes() const;

 private:
  void AddWords(const uint8_t* p, uint64_t count);

  Layout m_layout;
  std::vector<uint16_t> m_parity;  // the shift register of every column
  uint64_t m_words = 0;
  uint8_t m_carry = 0;
  int m_carryBytes = 0;
};

// Parity words from their little-endian bytes; empty unless there are exactly kParityBytes.
std::vector<uint16_t> ParityWordsFromBytes(const QByteArray& bytes);

}  // namespace qm::ctdb
