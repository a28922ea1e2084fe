#include "libraryfinish.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "albumcover.h"
#include "loudnessobserver.h"
#include "retag.h"
#include "rippinglog.h"
#include "ripproof.h"

namespace qm::ripping {

LibraryFinish::LibraryFinish(LibraryOptions options)
    : m_options(std::move(options)), m_facts(m_options.replayGain) {
  if (m_options.replayGain)
    m_loudness = std::make_unique<LoudnessObserver>(m_facts, m_options.meterLagBytes);
}

// A fetch still running ends within its time limit; the job waits for it rather than leave a
// thread behind.
LibraryFinish::~LibraryFinish() {
  if (m_cover.valid()) m_cover.wait();
}

PcmObserver* LibraryFinish::Observer(bool takesTags) {
  return takesTags ? m_loudness.get() : nullptr;
}

void LibraryFinish::JobStarting(const metadata::DiscMetadata& disc) {
  m_releaseId = disc.release.releaseId;
  if (!m_options.online || !m_options.cover || m_releaseId.isEmpty()) return;
  // The fetch runs its own event loop on a thread of its own while the tracks are read.
  m_cover = std::async(std::launch::async, [id = m_releaseId, covers = m_options.covers] {
    return coverart::FetchCoverNow(id, covers);
  });
}

void LibraryFinish::TrackDone(int number, const QString& path, const TrackOutcome& outcome,
                              const QString& accurateRip) {
  const bool written = outcome.result == TrackResult::Written;
  if (m_loudness) m_loudness->TrackDone(number, written);
  if (!accurateRip.isEmpty()) m_facts.SetAccurateRip(number, accurateRip);
  // A stopped track keeps the part ripped when it says nothing of why no file was kept.
  const bool inPlace =
      written || (outcome.result == TrackResult::Stopped && outcome.reason.isEmpty());
  if (inPlace) m_tracks[number] = {path, written};
}

void LibraryFinish::JobEnded(const JobEnd& end) {
  auto note = [&end](const QString& line) {
    if (end.proof) end.proof->AddNote(line);
  };
  if (!m_releaseId.isEmpty()) note(QStringLiteral("MusicBrainz release: ") + m_releaseId);
  if (m_cover.valid()) {
    const coverart::CoverResult cover = m_cover.get();
    if (!cover.message.isEmpty() || cover.image) note(coverart::CoverLogText(cover));
    m_facts.SetCover(cover.image);
    if (cover.image && !m_tracks.empty()) SaveCover(end, *cover.image);
  }
  if (m_loudness) m_loudness->HandOver();
  metadata::DiscMetadata disc = end.disc;
  if (end.proof) {
    disc = WithDiscCodes(std::move(disc), end.proof->Report().disc);
    m_facts.SetDiscId(end.proof->Report().musicBrainzId);
  }
  Retag(end, disc);
  int audioTracks = 0;
  for (const metadata::TrackMetadata& t : disc.tracks) audioTracks += t.audio ? 1 : 0;
  for (const QString& line : m_facts.LogLines(audioTracks)) note(line);
}

void LibraryFinish::SaveCover(const JobEnd& end, const tagging::CoverImage& cover) {
  QStringList paths;
  for (const auto& [number, track] : m_tracks) paths << track.path;
  const QString folder = AlbumFolder(end.nameTemplate, end.folder, paths);
  if (folder.isEmpty()) return;
  QString error;
  switch (coverart::SaveAlbumCover(folder, cover, &error)) {
    case coverart::AlbumCoverSaved::Written:
    case coverart::AlbumCoverSaved::AlreadyThere: break;
    case coverart::AlbumCoverSaved::KeptUsers:
      if (end.proof)
        end.proof->AddNote(QStringLiteral("Cover file not saved: the folder has one of its own"));
      break;
    case coverart::AlbumCoverSaved::Failed:
      qCWarning(lcRipping).noquote() << "the cover file is not saved:" << error;
      if (end.proof) end.proof->AddNote(QStringLiteral("Cover file not saved: ") + error);
      break;
  }
}

// Each file in place gets its tags anew, the album's values among them; a file that cannot be
// retagged keeps the tags it was written with.
void LibraryFinish::Retag(const JobEnd& end, const metadata::DiscMetadata& disc) {
  for (const auto& [number, track] : m_tracks) {
    const bool wma =
        QFileInfo(track.path).suffix().compare(QLatin1String("wma"), Qt::CaseInsensitive) == 0;
    if (wma ? !end.wmaTags : !end.tags) continue;
    QString error;
    if (tagging::RetagFinishedFile(track.path, disc, number, m_facts.Facts(number), &error))
      continue;
    qCWarning(lcRipping).noquote()
        << "the library tags of track" << number << "are not written:" << error;
    if (end.proof)
      end.proof->AddNote(
          QStringLiteral("Track %1's library tags not written: %2").arg(number).arg(error));
  }
}

QString AlbumFolder(const QString& nameTemplate, const QString& extractFolder,
                    const QStringList& trackPaths) {
  const int slash = nameTemplate.lastIndexOf(QLatin1Char('/'));
  if (slash < 0 || trackPaths.isEmpty()) return {};
  static const QRegularExpression trackField(QStringLiteral("\\{(n|nn|title|artist)\\}"));
  if (nameTemplate.left(slash).contains(trackField)) return {};
  const QString folder = QDir::cleanPath(QFileInfo(trackPaths.first()).absolutePath());
  for (const QString& path : trackPaths)
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != folder) return {};
  if (folder == QDir::cleanPath(QFileInfo(extractFolder).absoluteFilePath())) return {};
  return folder;
}

metadata::DiscMetadata WithDiscCodes(metadata::DiscMetadata disc,
                                     const metadata::DiscMetadata& fromDrive) {
  if (fromDrive.catalog.Known()) disc.catalog = fromDrive.catalog;
  for (metadata::TrackMetadata& track : disc.tracks)
    if (const metadata::TrackMetadata* read = fromDrive.Track(track.number);
        read && read->isrc.Known())
      track.isrc = read->isrc;
  return disc;
}

}  // namespace qm::ripping
