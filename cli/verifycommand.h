// quillmere-rip verify: checks an existing rip, the files a cue sheet names, against the
// AccurateRip database, as a rip checks what it reads, and writes nothing.
#pragma once

#include <QString>

namespace qm::cli {

// Prints each track's checksums and result and the summary on standard error, and with `json`
// the rip's JSON report on standard output. 0 when every track is accurately ripped, 1
// otherwise, 2 when the sheet or its files cannot be read as CD audio. With `online` false the
// database is not asked and nothing is sent.
int RunVerifyCommand(const QString& cueSheet, bool json, bool online);

}  // namespace qm::cli
