// The read offset of each drive model, in samples, saved under the settings key's "ReadOffsets"
// subkey with the model's description as the value name. Disc images are not drive models: they
// read at offset 0 unless a run asks otherwise.
#pragma once

#include <QString>
#include <optional>

namespace qm::settings {

inline const QString kReadOffsetsKey = QStringLiteral("ReadOffsets");

// The saved offset of a model; 0 when none is saved or the text is no number.
int DriveReadOffset(const QString& model);
// The saved offset of a model; nullopt when none is saved (or the text is no number).
std::optional<int> SavedDriveReadOffset(const QString& model);
// Saves a model's offset; false with a reason.
bool SaveDriveReadOffset(const QString& model, int samples, QString* error);

}  // namespace qm::settings
