#include "disclookupview.h"

#include <QTimer>

#include "cdlog.h"
#include "choicepictures.h"
#include "coverfetcher.h"
#include "dialogservice.h"
#include "lookupcache.h"
#include "lookupids.h"
#include "lookupservice.h"
#include "mainstate.h"
#include "optionspanel.h"
#include "releasecovers.h"
#include "tracklist.h"
#include "trackrow.h"

namespace qm::cd {

namespace {

using metadata::Source;

const QString kUnknownArtist = QStringLiteral("Unknown Artist");
const QString kUnknownAlbum = QStringLiteral("Unknown Album");

// A box's text as a known value; its placeholder (or nothing) is no value.
metadata::Text BoxText(const QString& text, const QString& placeholder) {
  if (text.isEmpty() || text == placeholder) return {};
  return {text, Source::CdText};
}

// A value the lookup found, for a box or a title that CD-TEXT did not fill.
bool FromLookup(const metadata::Text& value) {
  return value.Known() && value.source != Source::CdText;
}

}  // namespace

QString ChooseReleaseLink(int releases) {
  return QStringLiteral("%1 releases match \u2013 choose").arg(releases);
}

DiscLookupView::DiscLookupView(TrackList& tracks, const OptionsPanel& options, MainState& state,
                               QWidget* window, lookup::LookupOptions lookupOptions)
    : m_tracks(tracks),
      m_options(options),
      m_state(state),
      m_window(window),
      m_cacheFolder(lookupOptions.cacheFolder),
      m_service(std::make_unique<lookup::LookupService>(std::move(lookupOptions))),
      m_coverOptions(coverart::CoverOptionsFromEnvironment()),
      m_covers(std::make_unique<coverart::CoverFetcher>(m_coverOptions)) {
  connect(m_service.get(), &lookup::LookupService::Finished, this, &DiscLookupView::OnFinished);
  connect(m_covers.get(), &coverart::CoverFetcher::Finished, this,
          [this](const coverart::CoverResult& result) {
            if (!result.image) qCInfo(lcCd).noquote() << result.message;
            ShowCover(result.image ? result.file : QString());
          });
  connect(&m_tracks, &TrackList::lookupLinkActivated, this, &DiscLookupView::ChooseRelease);
}

// Defined here because the unique_ptr needs the complete LookupService to destroy it, and the
// header only declares that class.
DiscLookupView::~DiscLookupView() = default;

void DiscLookupView::DiscListed() {
  ++m_serial;
  m_service->Cancel();
  m_covers->Cancel();  // a cover still coming is the disc's before
  ShowCover({});
  ShowLine({});
  m_metadata = FromList();
  m_listed = m_metadata;
  m_state.ListedDisc = m_metadata;
  emit MetadataChanged();
  if (m_tracks.RowCount() == 0 || !m_options.LookupOnline()) return;
  QString error;
  const std::optional<lookup::DiscIds> ids =
      lookup::ReadDiscIds(DWORD(m_state.CurrentDrive), &error);
  if (!ids) {
    qCInfo(lcCd) << "no disc ids:" << error;
    return;
  }
  if (ids->musicBrainz == m_discId && m_chosen) {
    Apply(*m_chosen);
    if (m_releases.size() > 1) m_tracks.ShowLookupLink(ChooseReleaseLink(m_releases.size()));
    return;
  }
  m_discId = ids->musicBrainz;
  m_chosen.reset();
  m_releases.clear();
  ShowLine(kLookingUpText);
  // The request leaves on the next turn of the event loop: the start-up lists the disc before it
  // loads the settings, and a setting turned off must send nothing.
  const quint64 serial = ++m_serial;
  QTimer::singleShot(0, this, [this, serial, ids = *ids] {
    if (serial != m_serial) return;
    if (!m_options.LookupOnline()) return ShowLine({});
    m_service->Start(ids);
  });
}

void DiscLookupView::OnFinished(const lookup::LookupResult& result) {
  ShowLine({});
  if (result.discId != m_discId) return;
  // With no match the line shows the service's message, and m_releases stays empty, so
  // ChooseRelease does nothing.
  if (result.releases.isEmpty()) return ShowLine(result.message);
  m_releases = result.releases;
  // The release chosen before for this disc, else the first; the others wait behind the link.
  int chosen = 0;
  if (!m_cacheFolder.isEmpty()) {
    const QString remembered = lookup::LookupCache(m_cacheFolder).ChosenRelease(m_discId);
    for (int i = 0; i < m_releases.size(); ++i)
      if (!remembered.isEmpty() && m_releases[i].id == remembered) {
        chosen = i;
        break;
      }
  }
  // Index 0 unless the remembered release is among those found.
  m_chosen = m_releases[chosen];
  Apply(*m_chosen);
  if (m_releases.size() > 1) m_tracks.ShowLookupLink(ChooseReleaseLink(m_releases.size()));
}

void DiscLookupView::ChooseRelease() {
  if (m_releases.size() < 2) return;
  QStringList items;
  for (const lookup::Release& r : m_releases) items << lookup::DescribeRelease(r);
  // The covers fill in while the chooser is open; closing it abandons those still coming.
  ChoicePictures pictures;
  std::optional<ReleaseCovers> covers;
  if (m_options.LookupOnline()) covers.emplace(m_releases, m_coverOptions, pictures);
  const int chosen =
      Dialogs().ChooseItemWithPictures(m_window, kChooseReleasePrompt, items, pictures);
  covers.reset();
  if (chosen < 0 || chosen >= m_releases.size()) return;
  m_chosen = m_releases[chosen];
  Apply(*m_chosen);
  if (!m_cacheFolder.isEmpty())
    lookup::LookupCache(m_cacheFolder).RememberChoice(m_discId, m_chosen->id);
}

metadata::DiscMetadata DiscLookupView::FromList() const {
  metadata::DiscMetadata m;
  m.albumArtist = BoxText(m_tracks.Artist(), kUnknownArtist);
  m.album = BoxText(m_tracks.Album(), kUnknownAlbum);
  for (int position = 0; position < m_tracks.RowCount(); ++position) {
    // The hidden audio is no track of the disc's count.
    if (m_tracks.TrackIndexAt(position) == cd::kHiddenTrackIndex) continue;
    metadata::TrackMetadata t;
    t.number = m_tracks.TrackIndexAt(position) + 1;
    const QString title = m_tracks.RowTitle(position);
    if (!title.isEmpty()) t.title = {title, Source::CdText};
    m.tracks.append(t);
  }
  return m;
}

void DiscLookupView::Apply(const lookup::Release& release) {
  // From the list's own texts: a release chosen after another replaces all of the other's.
  m_metadata = lookup::MergeRelease(m_listed, release);
  if (FromLookup(m_metadata.albumArtist)) m_tracks.ShowArtist(m_metadata.albumArtist.value);
  if (FromLookup(m_metadata.album)) m_tracks.ShowAlbum(m_metadata.album.value);
  for (int position = 0; position < m_tracks.RowCount(); ++position) {
    const metadata::TrackMetadata* t = m_metadata.Track(m_tracks.TrackIndexAt(position) + 1);
    if (t && FromLookup(t->title)) m_tracks.ShowRowTitle(position, t->title.value);
  }
  m_state.ListedDisc = m_metadata;
  emit MetadataChanged();
  ShowCover({});
  if (m_options.LookupOnline() && m_metadata.release.Known())
    m_covers->Start(m_metadata.release.releaseId);
}

void DiscLookupView::ShowCover(const QString& file) {
  if (file == m_coverFile) return;
  m_coverFile = file;
  emit CoverChanged(file);
}

void DiscLookupView::ShowLine(const QString& text) {
  m_tracks.ShowLookupLine(text);
}

}  // namespace qm::cd
