/*
 * Keeps the window's rectangle as four numbers in the settings store and decides whether a stored
 * one can be used again. Reading and saving walk the same list of names, so a name's position
 * there fixes which number it holds. Reading returns the numbers as they are; PlaceOnScreens
 * limits the size and checks the position.
 */
#include "windowplace.h"

#include <algorithm>
#include <array>

#include "cregister.h"
#include "settingvalues.h"

namespace qm::desktop {
namespace {

const QString kWindowKey = QStringLiteral("Window");
const std::array<QString, 4> kNames{QStringLiteral("Left"), QStringLiteral("Top"),
                                    QStringLiteral("Width"), QStringLiteral("Height")};
// This much of the window must be on a screen: enough to see it and to grab it.
constexpr int kVisibleMargin = 100;

QString Section() {
  return settings::kSettingsKey + QStringLiteral("\\") + kWindowKey;
}

}  // namespace

std::optional<QRect> ReadWindowPlace() {
  std::array<int, 4> values{};
  settings::CRegister store;
  for (size_t i = 0; i < kNames.size(); ++i) {
    bool ok = false;
    values[i] = store.REGGetSetting(reg::HKEY_LOCAL_MACHINE, Section(), kNames[i], QString())
                    .trimmed()
                    .toInt(&ok);
    // toInt refuses empty text, so one value without a number drops the whole place instead of
    // leaving a zero in it.
    if (!ok) return std::nullopt;
  }
  return QRect(values[0], values[1], values[2], values[3]);
}

bool SaveWindowPlace(const QRect& place) {
  const std::array<int, 4> values{place.x(), place.y(), place.width(), place.height()};
  settings::CRegister store;
  bool saved = true;
  // The store is called before `saved` is tested, so one refused value does not keep the later
  // ones from being written.
  for (size_t i = 0; i < kNames.size(); ++i)
    saved = store.REGSaveSetting(reg::HKEY_LOCAL_MACHINE, Section(), kNames[i],
                                 QString::number(values[i])) &&
            saved;
  return saved;
}

std::optional<QRect> PlaceOnScreens(const QRect& saved, const QSize& minimum, const QSize& maximum,
                                    const QList<QRect>& screens) {
  if (saved.width() <= 0 || saved.height() <= 0) return std::nullopt;
  const QRect place(saved.topLeft(), saved.size().expandedTo(minimum).boundedTo(maximum));
  const QSize needed(std::min(kVisibleMargin, place.width()),
                     std::min(kVisibleMargin, place.height()));
  for (const QRect& screen : screens) {
    // On a 1920 x 1080 screen at 0,0, an 800 x 600 place at 1800,100 shows 120 columns and is
    // kept, its centre x of 2199 clamped to 1919 for the top edge test; at 1850,100 it shows 70
    // and is passed over.
    const QRect seen = screen.intersected(place);
    // The top edge must be on the screen too: a borderless window is grabbed by its top.
    if (seen.width() >= needed.width() && seen.height() >= needed.height() &&
        screen.contains(
            QPoint(std::clamp(place.center().x(), screen.left(), screen.right()), place.top())))
      return place;
  }
  return std::nullopt;
}

}  // namespace qm::desktop
