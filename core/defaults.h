#pragma once

#include <QString>

namespace qm {

// The extraction folder of a first run: "Ripped Audio" in the user's music folder.
QString DefaultExtractPath();

// The data folder that holds the skin, its style sheet and the help page: skin/ next to the
// executable in a build tree, <prefix>/share/quillmere when installed.
QString ProgramDataFolder();

// The program's own folder (the executable's).
QString ProgramFolder();

}  // namespace qm
