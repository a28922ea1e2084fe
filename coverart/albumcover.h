// The cover saved beside an album's tracks (cover.jpg or cover.png), as players and library
// servers look for it. The session saves it only when the file-name template puts the album in a
// folder of its own.
#pragma once

#include <QString>

#include "trackfacts.h"

namespace qm::coverart {

enum class AlbumCoverSaved { Written, AlreadyThere, KeptUsers, Failed };

// Writes <folder>/cover.jpg (or .png for a PNG) through a temporary name. A cover file of the
// same name that holds other bytes is the user's and is kept (KeptUsers); the same bytes are
// AlreadyThere. Failed sets `error`.
AlbumCoverSaved SaveAlbumCover(const QString& folder, const tagging::CoverImage& cover,
                               QString* error);

}  // namespace qm::coverart
