/*
 * Collects CD-TEXT fields into one block of NUL-ended UTF-8 texts. Add cuts and filters a value,
 * then appends it through ToUtf8, and Block closes what has gathered so far without changing it.
 * Validity is judged for a text as a whole, so a single bad sequence makes every byte of it count
 * as Latin-1.
 */
#include "cdtext.h"

#include <cstdint>

namespace qm::engine {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // A code below min is an overlong form: C0 80 decodes to 0, under 0x80, and is refused.
  return (code < min || code > 0x10FFFF || surrogate) ? 0 : length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string ToUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Latin-1 bytes equal their code points, so two bytes always suffice: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

void CdTextBuilder::Add(std::string_view tag, unsigned number, std::string_view value) {
  // The explicit length 3 is needed because the set starts with a NUL, which would otherwise end
  // it at once.
  const size_t end = value.find_first_of(std::string_view("\0\r\n", 3));
  if (end != std::string_view::npos) value = value.substr(0, end);
  // libcdio gives a single blank for a field that a disc leaves empty.
  if (value.find_first_not_of(' ') == std::string_view::npos) return;
  m_block.append(tag);
  m_block += std::to_string(number);
  m_block += '=';
  m_block += ToUtf8(value);
  m_block += '\0';
}

std::string CdTextBuilder::Block() const {
  if (m_block.empty()) return {};
  return m_block + '\0';
}

}  // namespace qm::engine
