/*
 * Turns CD-TEXT tables into a disc record, one track per entry of the audio list, and counts such
 * a record's audio tracks.
 */
#include "cdtextmetadata.h"

namespace qm::metadata {

namespace {

Text FromTable(const std::map<int32_t, QString>& table, int32_t number) {
  const auto it = table.find(number);
  if (it == table.end()) return {};
  const QString value = it->second.trimmed();
  // A blank value must not carry Source::CdText, so it ends up the same as a missing one, with
  // Source::None.
  if (value.isEmpty()) return {};
  return {value, Source::CdText};
}

}  // namespace

DiscMetadata FromCdText(const QVector<bool>& audioTracks, const std::map<int32_t, QString>& titles,
                        const std::map<int32_t, QString>& performers) {
  DiscMetadata disc;
  disc.album = FromTable(titles, 0);
  disc.albumArtist = FromTable(performers, 0);
  // The audio list, not the tables, sets the tracks: with 3 entries, a title numbered 4 is never
  // read.
  for (qsizetype i = 0; i < audioTracks.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    TrackMetadata track;
    track.number = number;
    track.audio = audioTracks[i];
    track.title = FromTable(titles, number);
    track.artist = FromTable(performers, number);
    disc.tracks.append(track);
  }
  return disc;
}

int AudioTrackCount(const DiscMetadata& disc) {
  int count = 0;
  for (const TrackMetadata& t : disc.tracks) count += t.audio ? 1 : 0;
  return count;
}

}  // namespace qm::metadata
