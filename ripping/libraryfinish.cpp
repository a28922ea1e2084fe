#include "libraryfinish.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

// Runs `work` for 0 to count - 1 on up to a thread per processor, this one among them.
void RunSideBySide(size_t count, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  auto drain = [&] {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  const size_t threads = std::min(count, size_t(std::max(1, QThread::idealThreadCount())));
  std::vector<std::thread> helpers;
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(drain);
  } catch (const std::system_error& e) {
    qCWarning(lcRipping) << "fewer threads retag the files:" << e.what();
  }
  drain();
  for (std::thread& helper : helpers) helper.join();
}

struct Retagging {
  int number = 0;
  QString path;
  tagging::TrackFacts facts;
  bool done = false;
  QString error;
};

void SayNotRetagged(const LibraryFinish::JobEnd& end, const Retagging& file) {
  qCWarning(lcRipping).noquote() << "the library tags of track" << file.number
                                 << "are not written:" << file.error;
  if (end.proof)
    end.proof->AddNote(
        QStringLiteral("Track %1's library tags not written: %2").arg(file.number).arg(file.error));
}

}  // namespace

// Each file in place gets its tags anew, the album's values among them; a file that cannot be
// retagged keeps the tags it was written with. The files are copied and tagged side by side
// (TagLib's part one at a time), a failed one again on its own; what went wrong is told in track
// order.
void LibraryFinish::Retag(const JobEnd& end, const metadata::DiscMetadata& disc) {
  std::vector<Retagging> files;
  for (const auto& [number, track] : m_tracks) {
    const bool wma =
        QFileInfo(track.path).suffix().compare(QLatin1String("wma"), Qt::CaseInsensitive) == 0;
    if (wma ? end.wmaTags : end.tags)
      files.push_back({number, track.path, m_facts.Facts(number), false, {}});
  }
  auto retag = [&files, &disc](size_t i) {
    Retagging& file = files[i];
    file.error.clear();
    file.done = tagging::RetagFinishedFile(file.path, disc, file.number, file.facts, &file.error);
  };
  RunSideBySide(files.size(), retag);
  // Side by side, every file's copy needs its room at once: on a nearly full disk those that
  // found none get another try one at a time, as each rename frees the room of an original.
  for (size_t i = 0; i < files.size(); ++i)
    if (!files[i].done) retag(i);
  for (const Retagging& file : files)
    if (!file.done) SayNotRetagged(end, file);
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
