// How the window reads a drive: the saved "Read Mode" (a word: "secure", "test-copy" or "burst")
// and "Read Speed" (multiples of 176.4 kB/s, 0 as fast as the drive can), under the settings key.
#pragma once

#include <QString>
#include <optional>

namespace qm::settings {

inline const QString kReadModeValue = QStringLiteral("Read Mode");
inline const QString kReadSpeedValue = QStringLiteral("Read Speed");

// The saved word; empty when none is saved.
QString SavedReadMode();
bool SaveReadMode(const QString& word);
// The saved speed; nullopt when none is saved (the drive reads at its own) or it is no number.
std::optional<int> SavedReadSpeed();
// nullopt forgets the speed.
bool SaveReadSpeed(std::optional<int> speed);

}  // namespace qm::settings
