// The engine's drives as the command line names them.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "bass.h"

namespace qm::cli {

struct DriveEntry {
  DWORD index = 0;
  QString name;
  QString description;
};

// Every drive in engine order.
std::vector<DriveEntry> ListDrives();

// A drive by engine index, drive name (a device path), or the path of a CUE, TOC or NRG image
// opened as a virtual drive for this run. Empty spec: the first drive of the list sorted as the
// window's drive chooser sorts it. Nothing with an explanation in *error.
std::optional<DWORD> ResolveDrive(const QString& spec, QString* error);

}  // namespace qm::cli
