/*
 * Chooses the text for a WMA tag box: typed text passes through, while an untouched placeholder is
 * swapped for the matching value from TrackTags.
 */
#include "wmatags.h"

#include <array>

#include "tagwriter.h"

namespace qm::tagging {

namespace {

struct WmaBox {
  const char* placeholder;
  const char* field;  // the TrackTags field that replaces it; nullptr when the disc has none
};

// The position is the box number: box 7 showing "Year" takes the DATE field.
const std::array<WmaBox, 8> kBoxes{{
    {"Title", "TITLE"},
    {"Artist", "ARTIST"},
    {"Album Title", "ALBUM"},
    {"Description", nullptr},
    {"Rating", nullptr},
    {"Copyright", nullptr},
    {"Genre", "GENRE"},
    {"Year", "DATE"},
}};

}  // namespace

QString WmaTagPlaceholder(int box) {
  if (box < 0 || box >= int(kBoxes.size())) return {};
  return QString::fromLatin1(kBoxes[size_t(box)].placeholder);
}

QString WmaTagText(int box, const QString& boxText, const metadata::DiscMetadata& disc,
                   int number) {
  // The match is exact, so "title" counts as typed text while "Title" does not.
  if (box < 0 || box >= int(kBoxes.size()) || boxText != WmaTagPlaceholder(box)) return boxText;
  const char* field = kBoxes[size_t(box)].field;
  if (!field) return {};
  for (const auto& [name, value] : TrackTags(disc, number))
    if (name == QLatin1String(field)) return value;
  return {};
}

}  // namespace qm::tagging
