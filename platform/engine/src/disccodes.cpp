/*
 * Checks catalog numbers and ISRCs character by character and returns either an unchanged copy or
 * an empty string; nothing is trimmed, upper-cased or stripped of hyphens.
 */
#include "disccodes.h"

#include <algorithm>

namespace qm::engine {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

std::string ValidCatalog(std::string_view text) {
  if (text.size() != 13 || !std::all_of(text.begin(), text.end(), IsDigit)) return {};
  if (text.find_first_not_of('0') == std::string_view::npos) return {};
  return std::string(text);
}

std::string ValidIsrc(std::string_view text) {
  // The length goes first because the checks below use fixed offsets: 0-1 country, 2-4 owner, 5-11
  // digits.
  if (text.size() != 12) return {};
  const bool country = IsUpper(text[0]) && IsUpper(text[1]);
  const bool owner = std::all_of(text.begin() + 2, text.begin() + 5,
                                 [](char c) { return IsUpper(c) || IsDigit(c); });
  const bool number = std::all_of(text.begin() + 5, text.end(), IsDigit);
  return country && owner && number ? std::string(text) : std::string();
}

}  // namespace qm::engine
