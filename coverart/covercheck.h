// Whether bytes a server sent are a cover worth embedding: a JPEG or PNG file by its own bytes
// (not by what the server calls it), at most 4 MB, that Qt decodes whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "trackfacts.h"

namespace qm::coverart {

constexpr qint64 kMaxCoverBytes = 4 * 1024 * 1024;

// The image with its type and size, or nullopt with `why` set to what the line after "Cover art
// refused: " says.
std::optional<tagging::CoverImage> CheckCover(const QByteArray& bytes, QString* why);

}  // namespace qm::coverart
