// Reads the CDDB protocol's answers as GnuDB sends them over HTTP: "cddb query" (the matches)
// and "cddb read" (one xmcd entry).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

#include "release.h"

namespace qm::lookup {

struct CddbMatch {
  QString category;  // e.g. "rock"; also the first word of the read command
  QString discId;    // 8 hex digits
  QString title;     // "Artist / Album"
};

struct CddbQueryAnswer {
  QVector<CddbMatch> matches;  // empty when the server knows no such disc
  QStringList notes;
};

// nullopt with `error` set for an error code or an answer that is not CDDB.
std::optional<CddbQueryAnswer> ParseCddbQuery(const QByteArray& answer, QString* error);

// The entry as a release for a disc of `trackCount` audio tracks; nullopt with `error` set when
// the answer is an error, is no entry, or names another number of tracks. Each line is UTF-8 or
// Latin-1.
std::optional<Release> ParseCddbRead(const QByteArray& answer, int trackCount, QString* error,
                                     QStringList* notes);

}  // namespace qm::lookup
