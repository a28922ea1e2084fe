// What is known about a disc's album and its tracks, and where each value came from. The CD-TEXT
// reader, the online lookups, the tags, the file-name templates and the rip log all speak this.
#pragma once

#include <QString>
#include <QStringList>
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
  QString recordingId;  // MusicBrainz ids of the release's track, when a release was chosen
  QString releaseTrackId;
  bool preEmphasis = false;  // recorded with pre-emphasis (its TOC's flag), as ripped from the disc
};

// The MusicBrainz release the metadata came from: the ids library tools match files by.
struct ReleaseIdentity {
  QString releaseId;
  QString releaseGroupId;
  QStringList albumArtistIds;  // one per credited artist
  QString date;                // as the release gives it: "1999", "1999-03" or "1999-03-01"
  QString label;
  QString catalogNumber;  // the label's, not the barcode

  bool Known() const { return !releaseId.isEmpty(); }
};

struct DiscMetadata {
  Text album;
  Text albumArtist;
  Text year;
  Text genre;
  Text catalog;                   // the disc's media catalog number (UPC/EAN)
  QVector<TrackMetadata> tracks;  // every track of the disc, in disc order
  ReleaseIdentity release;        // empty unless the values came from a MusicBrainz release

  // The track numbered `number`, or nullptr.
  const TrackMetadata* Track(int number) const;
  TrackMetadata* Track(int number);
  // The track's own artist, else the album's.
  Text TrackArtist(int number) const;
};

// Fills each value of `into` that is still empty with the value `from` has; values already known
// keep their text and source. Tracks are matched by number; tracks `into` lacks are not added.
// The release's ids come whole, album and tracks together, and only when `into` has none.
void FillMissing(DiscMetadata& into, const DiscMetadata& from);

}  // namespace qm::metadata
