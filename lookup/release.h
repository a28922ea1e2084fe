// What an online lookup found: one or more releases of the disc, each with the texts a chooser
// shows and the disc's metadata as that release has it.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include "discmetadata.h"

namespace qm::lookup {

struct Release {
  QString id;     // the MusicBrainz release id, or "category/discid" for GnuDB
  QString title;  // the chooser's texts
  QString artist;
  QString year;
  QString country;
  QString label;  // label and medium format, e.g. "Some Label / CD"
  metadata::DiscMetadata metadata;
};

enum class LookupStatus {
  Found,     // releases holds at least one release
  NotFound,  // every server answered and none knows the disc
  Failed,    // no usable answer: offline, a server error or the time ran out
};

struct LookupResult {
  QString discId;  // the MusicBrainz disc id looked up
  LookupStatus status = LookupStatus::NotFound;
  QVector<Release> releases;
  QString message;    // one quiet line for the status bar; empty when found
  QStringList notes;  // what was refused or trimmed in the answers
  bool fromCache = false;
};

// The disc's own metadata with every value it lacks taken from the release; what the disc says
// (its CD-TEXT) wins.
metadata::DiscMetadata MergeRelease(const metadata::DiscMetadata& disc, const Release& release);

// "Title - Artist (Year, Country, Label)" for the chooser and quillmere-rip's list.
QString DescribeRelease(const Release& release);

}  // namespace qm::lookup

Q_DECLARE_METATYPE(qm::lookup::LookupResult)
