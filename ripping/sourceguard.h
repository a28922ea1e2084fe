// Keeps a rip from writing onto the files the disc image it reads is made of.
#pragma once

#include <QString>

#include "bass.h"

namespace qm::ripping {

// The file of the drive's disc image that `path` is (the same device and inode, whatever the
// name), or an empty text when it is none of them or does not exist.
QString ImageSourceAt(DWORD drive, const QString& path);

}  // namespace qm::ripping
