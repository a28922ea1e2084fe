#include "disclookupview.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "cdlog.h"
#include "dialogservice.h"
#include "lookupids.h"
#include "lookupservice.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "trackrow.h"

namespace qm::cd {

namespace {

using metadata::Source;

const QString kUnknownArtist = QStringLiteral("Unknown Artist");
const QString kUnknownAlbum = QStringLiteral("Unknown Album");

metadata::Text BoxText(const QLineEdit* box, const QString& placeholder) {
  const QString text = box->text();
  if (text.isEmpty() || text == placeholder) return {};
  return {text, Source::CdText};
}

void ShowInBox(QLineEdit* box, const metadata::Text& value) {
  if (!value.Known() || value.source == Source::CdText) return;
  box->setText(value.value);
  box->setCursorPosition(0);
  box->setToolTip(value.value);
}

}  // namespace

DiscLookupView::DiscLookupView(MainControls& controls, MainState& state,
                               lookup::LookupOptions options)
    : m_controls(controls),
      m_state(state),
      m_service(std::make_unique<lookup::LookupService>(std::move(options))) {
  connect(m_service.get(), &lookup::LookupService::Finished, this, &DiscLookupView::OnFinished);
}

DiscLookupView::~DiscLookupView() = default;

bool DiscLookupView::Busy() const {
  return m_service->Busy();
}

void DiscLookupView::DiscListed() {
  ++m_serial;
  m_service->Cancel();
  ShowLine({});
  m_metadata = FromControls();
  m_state.ListedDisc = m_metadata;
  emit MetadataChanged();
  if (m_controls.lsTracks->topLevelItemCount() == 0 || !m_controls.chkLookupOnline->isChecked())
    return;
  QString error;
  const std::optional<lookup::DiscIds> ids =
      lookup::ReadDiscIds(DWORD(m_state.CurrentDrive), &error);
  if (!ids) {
    qCInfo(lcCd) << "no disc ids:" << error;
    return;
  }
  if (ids->musicBrainz == m_discId && m_chosen) return Apply(*m_chosen);
  m_discId = ids->musicBrainz;
  m_chosen.reset();
  ShowLine(kLookingUpText);
  // The request leaves on the next turn of the event loop: the start-up lists the disc before it
  // loads the settings, and a setting turned off must send nothing.
  const quint64 serial = ++m_serial;
  QTimer::singleShot(0, this, [this, serial, ids = *ids] {
    if (serial != m_serial) return;
    if (!m_controls.chkLookupOnline->isChecked()) return ShowLine({});
    m_service->Start(ids);
  });
}

void DiscLookupView::OnFinished(const lookup::LookupResult& result) {
  ShowLine({});
  if (result.discId != m_discId) return;
  if (result.releases.isEmpty()) return ShowLine(result.message);
  int chosen = 0;
  if (result.releases.size() > 1) {
    QStringList items;
    for (const lookup::Release& r : result.releases) items << lookup::DescribeRelease(r);
    chosen = Dialogs().ChooseItem(m_controls.frmMain, kChooseReleasePrompt, items);
    if (chosen < 0 || chosen >= result.releases.size()) return;
  }
  m_chosen = result.releases[chosen];
  Apply(*m_chosen);
}

metadata::DiscMetadata DiscLookupView::FromControls() const {
  metadata::DiscMetadata m;
  m.albumArtist = BoxText(m_controls.txtCDArtist, kUnknownArtist);
  m.album = BoxText(m_controls.txtCDAlbum, kUnknownAlbum);
  const QTreeWidget* list = m_controls.lsTracks;
  for (int position = 0; position < list->topLevelItemCount(); ++position) {
    metadata::TrackMetadata t;
    t.number = TrackIndexAt(list, position) + 1;
    const QString title = list->topLevelItem(position)->data(0, kTrackTitleRole).toString();
    if (!title.isEmpty()) t.title = {title, Source::CdText};
    m.tracks.append(t);
  }
  return m;
}

void DiscLookupView::Apply(const lookup::Release& release) {
  m_metadata = lookup::MergeRelease(FromControls(), release);
  ShowInBox(m_controls.txtCDArtist, m_metadata.albumArtist);
  ShowInBox(m_controls.txtCDAlbum, m_metadata.album);
  QTreeWidget* list = m_controls.lsTracks;
  for (int position = 0; position < list->topLevelItemCount(); ++position) {
    const metadata::TrackMetadata* t = m_metadata.Track(TrackIndexAt(list, position) + 1);
    if (t && t->title.Known() && t->title.source != Source::CdText)
      SetRowTitle(list->topLevelItem(position), t->title.value);
  }
  m_state.ListedDisc = m_metadata;
  emit MetadataChanged();
}

void DiscLookupView::ShowLine(const QString& text) {
  m_controls.lblLookup->setText(text);
  m_controls.lblLookup->setToolTip(text);
  m_controls.lblLookup->setVisible(!text.isEmpty());
}

}  // namespace qm::cd
