// What a ripping job gathers for its tracks' library tags, in one place: each track's loudness
// as its blocks go by, the album's over every track of the job, the disc id, the cover and each
// track's AccurateRip result; then the facts each track's tags are written from and the log's
// loudness lines. The session keeps one per job.
#pragma once

#include <QMap>
#include <QStringList>
#include <map>
#include <mutex>

#include "loudnessmeter.h"
#include "trackfacts.h"

namespace qm::tagging {

class AlbumFacts {
 public:
  // `measureLoudness` false (--no-replaygain, or the setting off): no gains in any track.
  explicit AlbumFacts(bool measureLoudness);

  bool MeasuresLoudness() const { return m_measure; }
  void SetDiscId(const QString& discId);
  void SetCover(std::shared_ptr<const CoverImage> cover);

  // A track's meter (a loudness::MeterSink's, fed every block of the track beside its encoder)
  // handed over when the track is done. Any thread; a track done twice (a retry) counts its last
  // reading only.
  void TrackDone(int number, loudness::TrackMeter&& meter);
  void SetAccurateRip(int number, const QString& result);

  // After the last track: the tags' facts of track `number`, the album's gain included.
  TrackFacts Facts(int number) const;
  // "Track  2 loudness: -11.48 LUFS, true peak -0.31 dBTP, gain -6.52 dB", one per track done,
  // then the album's, saying over which tracks when the job ripped fewer than
  // `discAudioTracks`.
  QStringList LogLines(int discAudioTracks) const;

 private:
  std::optional<loudness::Measurement> AlbumLocked() const;

  const bool m_measure;
  mutable std::mutex m_mutex;
  QString m_discId;
  std::shared_ptr<const CoverImage> m_cover;
  std::map<int, loudness::TrackMeter> m_meters;
  QMap<int, QString> m_accurateRip;
};

}  // namespace qm::tagging
