// Reads MusicBrainz's JSON answer to a disc id lookup (with recordings, artist credits and
// labels): the disc object with its releases, or the release list of a fuzzy TOC match.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "release.h"

namespace qm::lookup {

struct MusicBrainzAnswer {
  QVector<Release> releases;  // those whose medium fits the disc
  QStringList notes;          // releases refused, fields trimmed
};

// `discId` picks the medium of a multi-disc release; `trackCount` is the disc's audio track
// count, which the medium must have. nullopt with `error` set when the answer is not JSON of
// the expected shape.
std::optional<MusicBrainzAnswer> ParseMusicBrainz(const QByteArray& json, const QString& discId,
                                                  int trackCount, QString* error);

}  // namespace qm::lookup
