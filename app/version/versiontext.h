// The program's version text, as the window shows it and both programs print for --version.
#pragma once

#include <QString>

#include "quillmere_version.h"

namespace qm {

// major.minor.0.revision, each a plain decimal number.
inline QString VersionText(int major, int minor, int revision) {
  return QStringLiteral("%1.%2.0.%3").arg(major).arg(minor).arg(revision);
}

// This build's version text.
inline QString ProgramVersionText() {
  return VersionText(QUILLMERE_VERSION_MAJOR, QUILLMERE_VERSION_MINOR, QUILLMERE_REVISION);
}

}  // namespace qm
