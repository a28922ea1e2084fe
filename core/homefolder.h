// The user's home folder, which the default folders are made from.
#pragma once

#include <QString>

namespace qm {

// Makes sure HOME names the user's home folder before anything reads it: when it is unset,
// empty or relative, it is set from the password database. False with a reason when there is
// no home folder to be had.
bool EnsureHomeFolder(QString* why);

}  // namespace qm
