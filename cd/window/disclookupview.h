// Fills the track list, the Artist and Album boxes and the Now Playing title from an online
// lookup of the listed disc. The list shows at once; the answer comes later from the lookup
// thread, marked meanwhile by a small "looking up...".
#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "coveroptions.h"
#include "discmetadata.h"
#include "lookupoptions.h"
#include "release.h"

class QWidget;

namespace qm {
class OptionsPanel;
struct MainState;
}  // namespace qm

namespace qm::lookup {
class LookupService;
}

namespace qm::coverart {
class CoverFetcher;
struct CoverResult;
}  // namespace qm::coverart

namespace qm::cd {

inline const QString kLookingUpText = QStringLiteral("looking up...");
inline const QString kChooseReleasePrompt =
    QStringLiteral("Several releases match this disc. Choose the one you have:");
// The link under the list that opens the release chooser: "3 releases match – choose".
QString ChooseReleaseLink(int releases);

class TrackList;

class DiscLookupView : public QObject {
  Q_OBJECT

 public:
  // Shows what it finds in `tracks`; looks up only while `options` allows it. `window` is the
  // parent of the release chooser.
  DiscLookupView(TrackList& tracks, const OptionsPanel& options, MainState& state, QWidget* window,
                 lookup::LookupOptions lookupOptions = lookup::LookupOptionsFromEnvironment());
  ~DiscLookupView() override;

  // The list was rebuilt: looks its disc up when the setting allows (nothing is sent otherwise).
  void DiscListed();
  // What the window knows of the listed disc: its CD-TEXT merged with the chosen release.
  const metadata::DiscMetadata& Metadata() const { return m_metadata; }
  // Offers the releases that match the listed disc; the one chosen fills the list and is
  // remembered for the disc, so that it is shown again without asking.
  void ChooseRelease();
  // The chosen release's front cover as a file (in the cover cache), for the Now Playing strip;
  // empty while there is none.
  const QString& CoverFile() const { return m_coverFile; }

 signals:
  void MetadataChanged();
  void CoverChanged(const QString& file);

 private:
  void OnFinished(const lookup::LookupResult& result);
  metadata::DiscMetadata FromList() const;
  void Apply(const lookup::Release& release);
  void ShowCover(const QString& file);
  void ShowLine(const QString& text);

  TrackList& m_tracks;
  const OptionsPanel& m_options;
  MainState& m_state;
  QWidget* m_window;
  QString m_cacheFolder;  // where the chosen release is remembered; empty: nowhere
  std::unique_ptr<lookup::LookupService> m_service;
  coverart::CoverOptions m_coverOptions;
  std::unique_ptr<coverart::CoverFetcher> m_covers;  // asked only while lookups are on
  QString m_coverFile;
  metadata::DiscMetadata m_metadata;
  QString m_discId;
  std::optional<lookup::Release> m_chosen;  // for m_discId, kept while the same disc is relisted
  QVector<lookup::Release> m_releases;      // every release found for m_discId
  metadata::DiscMetadata m_listed;          // the list's own texts, before any release filled it
  quint64 m_serial = 0;                     // drops a deferred start for a disc listed since
};

}  // namespace qm::cd
