/*
 * Runs one eight-word shift register per column, all side by side in m_parity, as a polynomial
 * division. Add() turns bytes into words across piece borders, and AddWords() walks them row by
 * row and passes those of the coded rows to their columns' registers through Step(). The registers
 * hold the finished parity once the last coded row is in. Bytes() and ParityWordsFromBytes()
 * convert between words and stored bytes.
 */
#include "parityencoder.h"

#include <algorithm>
#include <cstring>

#include "galois16.h"

namespace qm::ctdb {

namespace {

// The logarithms of the generator's coefficients below its leading 1, highest degree first.
constexpr uint16_t kG0 = 19483, kG1 = 41576, kG2 = 9460, kG3 = 52075, kG4 = 9467, kG5 = 41590,
                   kG6 = 19504, kG7 = 28;

// One step of the division: the column's register takes the next data word.
inline void Step(const Galois16& f, uint16_t* r, uint16_t word) {
  const uint16_t feedback = r[0] ^ word;
  // Zero has no logarithm, so a zero feedback only shifts the register.
  if (feedback == 0) {
    std::memmove(r, r + 1, 7 * sizeof(uint16_t));
    r[7] = 0;
    return;
  }
  // The largest index used is 65534 + 52075 = 117609, inside the doubled exp table.
  const uint16_t* e = f.exp + f.log[feedback];
  r[0] = r[1] ^ e[kG0];
  r[1] = r[2] ^ e[kG1];
  r[2] = r[3] ^ e[kG2];
  r[3] = r[4] ^ e[kG3];
  r[4] = r[5] ^ e[kG4];
  r[5] = r[6] ^ e[kG5];
  r[6] = r[7] ^ e[kG6];
  r[7] = e[kG7];
}

}  // namespace

ParityEncoder::ParityEncoder(const Layout& layout)
    : m_layout(layout), m_parity(size_t(kStride) * kParityWords) {}

void ParityEncoder::Add(const void* pcm, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(pcm);
  if (bytes == 0) return;
  if (m_carryBytes == 1) {
    const uint8_t word[2] = {m_carry, p[0]};
    m_carryBytes = 0;
    AddWords(word, 1);
    ++p;
    --bytes;
  }
  AddWords(p, bytes / 2);
  if (bytes % 2) {
    m_carry = p[bytes - 1];
    m_carryBytes = 1;
  }
}

void ParityEncoder::AddWords(const uint8_t* p, uint64_t count) {
  const Galois16& f = Galois16::Instance();
  count = std::min(count, m_layout.words - std::min(m_words, m_layout.words));
  while (count > 0) {
    const uint64_t row = m_words / kStride;
    const uint32_t column = uint32_t(m_words % kStride);
    // A run ends with its row: 20 words from word 11755 give 5 in row 0, which is skipped, then 15
    // from column 0 of row 1.
    const uint64_t run = std::min<uint64_t>(count, kStride - column);
    if (row >= 1 && row <= m_layout.strideCount) {
      uint16_t* r = m_parity.data() + size_t(column) * kParityWords;
      for (uint64_t i = 0; i < run; ++i, r += kParityWords)
        Step(f, r, uint16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    }
    p += 2 * run;
    m_words += run;
    count -= run;
  }
}

QByteArray ParityEncoder::Bytes() const {
  QByteArray bytes(kParityBytes, Qt::Uninitialized);
  for (size_t i = 0; i < m_parity.size(); ++i) {
    bytes[2 * i] = char(m_parity[i] & 0xff);
    bytes[2 * i + 1] = char(m_parity[i] >> 8);
  }
  return bytes;
}

std::vector<uint16_t> ParityWordsFromBytes(const QByteArray& bytes) {
  if (bytes.size() != kParityBytes) return {};
  std::vector<uint16_t> words(kParityBytes / 2);
  // The uint8_t casts keep a byte of 0x80 or more from being sign-extended over the other half.
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  return words;
}

}  // namespace qm::ctdb
