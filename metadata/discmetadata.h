// What is known about a disc's album and its tracks, and where each value came from. The CD-TEXT
// reader, the online lookups, the tags, the file-name templates and the rip log all speak this.
#pragma once

#include <QString>
#include <QVector>

namespace qm::metadata {

enum class Source {
  None,
  CdText,  // the pressing's own text: wins over every lookup
  MusicBrainz,
  GnuDb,
  User,
};

struct Text {
  QString value;
  Source source = Source::None;

  bool Known() const { return !value.isEmpty(); }
};

struct TrackMetadata {
  int number = 0;  // 1-based position on the disc, as the track list and file names count
  bool audio = true;
  Text title;
  Text artist;  // empty when the track has no performer of its own
  Text isrc;
};

struct DiscMetadata {
  Text album;
  Text albumArtist;
  Text year;
  Text genre;
  Text catalog;                   // the disc's media catalog number (UPC/EAN)
  QVector<TrackMetadata> tracks;  // every track of the disc, in disc order

  // The track numbered `number`, or nullptr.
  const TrackMetadata* Track(int number) const;
  TrackMetadata* Track(int number);
  // The track's own artist, else the album's.
  Text TrackArtist(int number) const;
};

// Fills each value of `into` that is still empty with the value `from` has; values already known
// keep their text and source. Tracks are matched by number; tracks `into` lacks are not added.
void FillMissing(DiscMetadata& into, const DiscMetadata& from);

}  // namespace qm::metadata
