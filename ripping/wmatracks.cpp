/*
 * Builds the WMA tag list of a track from the window's eight boxes, and supplies the names and
 * bitrates that go with it. WmaTrackTags pairs each text with the name at the same index in the
 * state, so the names that SetWmaTagNames fills in have to be there first.
 */
#include <QLocale>

#include "extraction.h"
#include "modfunctions.h"
#include "rippinglog.h"
#include "wmatags.h"

namespace qm::ripping {

// A box that still shows its placeholder gets the disc's value instead.
WmaTagList WmaTrackTags(RipContext& ctx, int number) {
  WmaTagList tags;
  if (!ctx.WmaTagsEnabled()) return tags;
  const MainState& state = ctx.State();
  for (int i = 0; i < 8; ++i) {
    const QString text = tagging::WmaTagText(i, ctx.WmaTagText(i), ctx.disc, number);
    if (text.isEmpty()) continue;
    // An empty name would end the tag list early.
    if (state.WmaTagNames[i].isEmpty()) {
      qCWarning(lcRipping) << "no WMA tag name for box" << i;
      continue;
    }
    tags.emplace_back(state.WmaTagNames[i], text);
  }
  return tags;
}

void SetWmaTagNames(MainState& state) {
  const QStringList names = QString::fromLatin1(kWmaTagNameList).split(QLatin1Char(','));
  // A shorter name list leaves the remaining names as they were.
  for (int i = 0; i < 8 && i < names.size(); ++i) state.WmaTagNames[i] = names[i];
}

bool WmaEncoderRates(std::vector<int32_t>* rates) {
  // The list ends with a 0, which the loop stops at and does not store; rates are appended to what
  // the caller's vector already holds.
  const DWORD* list = BASS_WMA_EncodeGetRates(44100, 0);
  if (!list) return false;
  for (; *list; ++list) rates->push_back(static_cast<int32_t>(*list));
  return true;
}

QString WmaRateText(int32_t bitsPerSecond) {
  const qlonglong kbps = RoundHalfEven(bitsPerSecond / 1000.0);
  return QLocale::system().toString(kbps) + QStringLiteral(" Kbps");
}

}  // namespace qm::ripping
