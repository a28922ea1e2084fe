/*
 * Collects what a rip learns about its tracks behind one mutex and turns it into each track's tag
 * facts and the log's loudness lines. TrackDone keeps whole meters, not finished figures, because
 * the album result is computed from all of them together whenever it is asked for. Facts and
 * LogLines therefore cover just the tracks handed in so far and belong after the last TrackDone.
 */
#include "albumfacts.h"

#include "gains.h"

namespace qm::tagging {

namespace {

QString MeasurementText(const std::optional<loudness::Measurement>& m) {
  if (!m) return QStringLiteral("silent, no gain");
  return QString::fromStdString(loudness::LogText(*m)) + QStringLiteral(", gain ") +
         QString::fromStdString(loudness::GainText(loudness::ReplayGainDb(*m)));
}

QString NumberList(const QList<int>& numbers) {
  QStringList texts;
  for (int n : numbers) texts << QString::number(n);
  return texts.join(QStringLiteral(", "));
}

}  // namespace

AlbumFacts::AlbumFacts(bool measureLoudness) : m_measure(measureLoudness) {}

void AlbumFacts::SetDiscId(const QString& discId) {
  const std::lock_guard lock(m_mutex);
  m_discId = discId;
}

void AlbumFacts::SetCover(std::shared_ptr<const CoverImage> cover) {
  const std::lock_guard lock(m_mutex);
  m_cover = std::move(cover);
}

void AlbumFacts::TrackDone(int number, loudness::TrackMeter&& meter) {
  // The meter is dropped here when measuring is off, so m_meters stays empty and Facts leaves both
  // loudness values unset. m_measure is const and needs no lock.
  if (!m_measure) return;
  const std::lock_guard lock(m_mutex);
  m_meters.insert_or_assign(number, std::move(meter));
}

void AlbumFacts::SetAccurateRip(int number, const QString& result) {
  const std::lock_guard lock(m_mutex);
  m_accurateRip.insert(number, result);
}

// The caller must hold m_mutex: locking it again here would deadlock, and the pointers gathered
// below lead into m_meters.
std::optional<loudness::Measurement> AlbumFacts::AlbumLocked() const {
  std::vector<const loudness::TrackMeter*> tracks;
  for (const auto& [number, meter] : m_meters) tracks.push_back(&meter);
  return loudness::AlbumResult(tracks);
}

TrackFacts AlbumFacts::Facts(int number) const {
  const std::lock_guard lock(m_mutex);
  TrackFacts facts;
  facts.discId = m_discId;
  facts.cover = m_cover;
  facts.accurateRip = m_accurateRip.value(number);
  // A track without a meter gets no album loudness either, even when other tracks have been
  // measured.
  if (const auto meter = m_meters.find(number); meter != m_meters.end()) {
    facts.trackLoudness = meter->second.Result();
    facts.albumLoudness = AlbumLocked();
  }
  return facts;
}

QStringList AlbumFacts::LogLines(int discAudioTracks) const {
  const std::lock_guard lock(m_mutex);
  QStringList lines;
  if (!m_measure) return lines;
  QList<int> numbers;
  for (const auto& [number, meter] : m_meters) {
    numbers << number;
    lines << QStringLiteral("Track %1 loudness: %2")
                 .arg(number, 2)
                 .arg(MeasurementText(meter.Result()));
  }
  if (m_meters.empty()) return lines;
  QString album = QStringLiteral("Album loudness: ") + MeasurementText(AlbumLocked());
  // With tracks 2 and 5 done on a disc of 12, the line ends "(over tracks 2, 5 of 12 only: a
  // partial rip)"; the map keeps the numbers ascending.
  if (int(m_meters.size()) < discAudioTracks)
    album += QStringLiteral(" (over tracks %1 of %2 only: a partial rip)")
                 .arg(NumberList(numbers))
                 .arg(discAudioTracks);
  lines << album;
  return lines;
}

}  // namespace qm::tagging
