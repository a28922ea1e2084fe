/*
 * Fills the track list from the disc in the current drive and keeps the movie's transport
 * variables in step with the rows. RefreshTrackList clears the list, asks the engine about the
 * drive, and lets FillRows add the rows, with titles when the disc has CD-TEXT; AnnounceState then
 * tells the movie and emits Listed. Each row carries its engine track index, because positions
 * shift when a hidden track is listed or a track without audio is skipped. Ticks take a separate
 * path: each item change runs AnnounceTicked, which passes on a changed answer only.
 */
#include "tracklist.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "bass.h"
#include "cdlog.h"
#include "cdtext.h"
#include "elidedlineedit.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "modfunctions.h"
#include "movie.h"
#include "seconds2hms.h"
#include "trackrow.h"

namespace qm::cd {

namespace {

const QString kModuleName = QStringLiteral("frmDemo");
const QString kRoutineName = QStringLiteral("LoadTrackListFromCDText");

// Set after every rebuild, in this order; each takes "1" when the list has rows.
const char* const kTransportVariables[] = {
    "_root.PlayEnabled", "_root.PreviousEnabled", "_root.NextEnabled", "_root.BeginEnabled",
    "_root.EndEnabled",  "_root.StopEnabled",     "_root.PauseEnabled"};

// A read-only box shows a long text from its start, ending in "…", and whole in its tooltip.
void SetShownFromStart(QLineEdit* box, const QString& text) {
  if (auto* elided = qobject_cast<ElidedLineEdit*>(box)) {
    elided->SetWholeText(text);
    return;
  }
  box->setText(text);
  box->setCursorPosition(0);
  box->setToolTip(text);
}

// The index counts from 0 and the label from 1, so index 0 reads "Track 01". The row is completed
// before it joins the list, so these settings raise no itemChanged.
QTreeWidgetItem* MakeRow(int32_t trackIndex, int32_t seconds) {
  auto* row = new QTreeWidgetItem(
      QStringList{QStringLiteral("Track %1").arg(trackIndex + 1, 2, 10, QLatin1Char('0')),
                  {},
                  QStringLiteral("Audio"),
                  Seconds2HMS(seconds)});
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Unchecked);
  row->setData(0, Qt::UserRole, trackIndex);
  return row;
}

// The row of the audio hidden before track 1, first in the list and not ticked.
QTreeWidgetItem* MakeHiddenRow(int32_t seconds) {
  auto* row = new QTreeWidgetItem(QStringList{
      QStringLiteral("Track 00"), {}, QStringLiteral("Hidden audio"), Seconds2HMS(seconds)});
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Unchecked);
  // Marks the row with its own index, since it stands for no numbered track.
  row->setData(0, Qt::UserRole, kHiddenTrackIndex);
  row->setData(0, kHiddenTrackRole, true);
  return row;
}

}  // namespace

// m_hint takes the label's caption now, before ShowRefusal can overwrite it, so that the caption
// can be put back later.
TrackList::TrackList(MainControls& controls, MainState& state, IMovie& movie)
    : m_list(controls.lsTracks),
      m_artist(controls.txtCDArtist),
      m_album(controls.txtCDAlbum),
      m_noTracks(controls.lblNoTracks),
      m_lookupLine(controls.lblLookup),
      m_state(state),
      m_movie(movie),
      m_hint(controls.lblNoTracks ? controls.lblNoTracks->text() : QString()) {
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TrackList::rowActivated);
  // itemChanged also fires for new titles and AccurateRip texts; AnnounceTicked filters out the
  // changes that leave the answer the same.
  connect(m_list, &QTreeWidget::itemChanged, this, [this] { AnnounceTicked(); });
  if (m_lookupLine)
    connect(m_lookupLine, &QLabel::linkActivated, this, &TrackList::lookupLinkActivated);
}

// The list is cleared first because FillRows appends. Whichever way the drive answers, the method
// ends in AnnounceState, so the movie also learns of an empty list.
void TrackList::RefreshTrackList() {
  m_list->clear();
  const DWORD drive = static_cast<DWORD>(m_state.CurrentDrive);
  const char* refused = BASS_CD_GetDriveError(drive);
  ShowRefusal(refused && *refused ? QString::fromUtf8(refused) : QString());
  if (BASS_CD_IsReady(drive)) {
    const auto trackCount = static_cast<int32_t>(BASS_CD_GetTracks(drive));
    // The engine reports failure as (DWORD)-1; the signed cast above makes it compare equal to -1
    // here.
    if (trackCount != -1) {
      if (const char* cdText = BASS_CD_GetID(drive, BASS_CDID_TEXT)) {
        LoadTrackListFromCDText(cdText, trackCount);
      } else {
        SetShownFromStart(m_artist, QStringLiteral("Unknown Artist"));
        SetShownFromStart(m_album, QStringLiteral("Unknown Album"));
        FillRows(trackCount);
      }
    } else {
      qCInfo(lcCd) << "drive" << drive << "gave no track count, error" << BASS_ErrorGetCode();
      ForgetDisc();
    }
  } else {
    ForgetDisc();
  }
  AnnounceState();
}

// The whole block is parsed before any box or row is touched, so an error leaves them as they
// were.
void TrackList::LoadTrackListFromCDText(const char* lngTagPtr, int32_t lTrackCount) {
  // The engine hands over a pointer only; the block's end is its empty entry.
  const CdTextResult text = ParseCdText(lngTagPtr, CdTextExtent(lngTagPtr), lTrackCount);
  if (!text.ok) {
    ShowRoutineError(kModuleName, kRoutineName, text.errorNumber, text.errorDescription);
    return;
  }
  SetShownFromStart(m_artist, text.Artist());
  SetShownFromStart(m_album, text.Album());
  FillRows(lTrackCount, text.titles);
}

// Includes the hidden track's row, if there is one. Each newly ticked row raises itemChanged, but
// the movie hears of the first change from "0" to "1" only.
void TrackList::TickAllRows() {
  for (int row = 0; row < m_list->topLevelItemCount(); ++row)
    m_list->topLevelItem(row)->setCheckState(0, Qt::Checked);
}

// Boxes that are already empty are left alone, so repeated refreshes without a disc do not rewrite
// them.
void TrackList::ForgetDisc() {
  // No disc can be read: nothing of the previous one stays on show.
  if (!m_artist->text().isEmpty()) SetShownFromStart(m_artist, QString());
  if (!m_album->text().isEmpty()) SetShownFromStart(m_album, QString());
}

void TrackList::Empty() {
  m_list->clear();
  ForgetDisc();
  // The skin's transport follows the list, however the list changed.
  AnnounceState();
}

int TrackList::RowCount() const {
  return m_list->topLevelItemCount();
}

bool TrackList::RowChecked(int position) const {
  const QTreeWidgetItem* row = m_list->topLevelItem(position);
  // A position outside the list yields a null item and counts as not ticked.
  return row && row->checkState(0) == Qt::Checked;
}

int32_t TrackList::TrackIndexAt(int position) const {
  // The cd:: prefix is needed: inside the class, the member of the same name hides the free
  // function.
  return cd::TrackIndexAt(m_list, position);
}

int TrackList::SelectedRow() const {
  return cd::SelectedRow(m_list);
}

void TrackList::SelectRow(int row) {
  cd::SelectRow(m_list, row);
}

QString TrackList::TrackTitle(int32_t track) const {
  return cd::TrackTitle(m_list, track);
}

QString TrackList::Artist() const {
  return m_artist->text();
}

QString TrackList::Album() const {
  return m_album->text();
}

void TrackList::ShowArtist(const QString& artist) {
  SetShownFromStart(m_artist, artist);
}

void TrackList::ShowAlbum(const QString& album) {
  SetShownFromStart(m_album, album);
}

QString TrackList::RowTitle(int position) const {
  // Unlike RowChecked, this does not test for a missing row, so the position must be below
  // RowCount().
  return m_list->topLevelItem(position)->data(0, kTrackTitleRole).toString();
}

void TrackList::ShowRowTitle(int position, const QString& title) {
  cd::SetRowTitle(m_list->topLevelItem(position), title);
}

void TrackList::ShowLookupLine(const QString& text) {
  // One line: a long reason ends in "..." and shows whole in the tooltip.
  m_lookupLine->setTextFormat(Qt::PlainText);
  // Undoes the link behaviour that ShowLookupLink may have left on the same label.
  m_lookupLine->setTextInteractionFlags(Qt::NoTextInteraction);
  m_lookupLine->setText(
      m_lookupLine->fontMetrics().elidedText(text, Qt::ElideRight, m_lookupLine->width()));
  m_lookupLine->setToolTip(text);
  m_lookupLine->setVisible(!text.isEmpty());
}

void TrackList::ShowLookupLink(const QString& text) {
  m_lookupLine->setTextFormat(Qt::RichText);
  m_lookupLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The label reads this as rich text, so the text is escaped: a "<" in a release name must not
  // start a tag. The href only makes it a link; its value is dropped when the signal is passed on.
  m_lookupLine->setText(QStringLiteral("<a href=\"choose\" style=\"color:#3ee0c5\">%1</a>")
                            .arg(text.toHtmlEscaped()));
  m_lookupLine->setToolTip(text);
  m_lookupLine->setVisible(!text.isEmpty());
}

// Rows are matched by track index, not position: with a hidden row at position 0, engine track 0
// sits at position 1.
void TrackList::ShowAccurateRip(int32_t track, const QString& result, const QString& details) {
  for (int position = 0; position < RowCount(); ++position) {
    if (TrackIndexAt(position) != track) continue;
    QTreeWidgetItem* row = m_list->topLevelItem(position);
    row->setText(kAccurateRipColumn, result);
    row->setToolTip(kAccurateRipColumn, details);
  }
}

// Appends rows, so a caller that wants a fresh list must clear it first. Indexes keep their gaps:
// if track 1 of tracks 0 to 2 has no audio, the rows read "Track 01" and "Track 03".
void TrackList::FillRows(int32_t trackCount, const std::map<int32_t, QString>& titles) {
  const bool wasEmpty = m_list->topLevelItemCount() == 0;
  QTreeWidgetItem* first = nullptr;
  const DWORD drive = static_cast<DWORD>(m_state.CurrentDrive);
  // A failed query becomes -1 through the cast, so it adds no row, just like a length of 0.
  const auto hidden = static_cast<int32_t>(BASS_CD_GetTrackLength(drive, BASS_CD_TRACK_HIDDEN));
  if (hidden > 0) m_list->addTopLevelItem(MakeHiddenRow(TrackLengthSeconds(hidden)));
  for (int32_t i = 0; i < trackCount; ++i) {
    // Tracks without audio report (DWORD)-1, which reads as a negative length.
    const auto length = static_cast<int32_t>(BASS_CD_GetTrackLength(drive, static_cast<DWORD>(i)));
    if (length <= 0) continue;
    QTreeWidgetItem* row = MakeRow(i, TrackLengthSeconds(length));
    if (const auto title = titles.find(i + 1); title != titles.end() && !title->second.isEmpty())
      SetRowTitle(row, title->second);
    m_list->addTopLevelItem(row);
    if (!first) first = row;
  }
  // Selects the first numbered track, never the hidden row, and leaves the selection alone when
  // rows were already there.
  if (wasEmpty && first) m_list->setCurrentItem(first);
}

void TrackList::ShowRefusal(const QString& reason) {
  QLabel* label = m_noTracks;
  if (!label) return;
  if (reason.isEmpty()) {
    // Forgetting the reason lets the same refusal be logged again if it returns after a usable
    // disc.
    m_refusalLogged.clear();
    label->setText(m_hint);
    label->setToolTip(QString());
    return;
  }
  // The poller asks again every 50 ms while the list is empty: the reason is told once.
  if (reason != m_refusalLogged) qCWarning(lcCd) << "disc image refused:" << reason;
  m_refusalLogged = reason;
  const QString text = QStringLiteral("This disc image cannot be used: ") + reason;
  label->setText(text);
  label->setToolTip(text);
}

// Listed comes last, so its receivers find the rows, the movie variables and the hint already up
// to date.
void TrackList::AnnounceState() {
  const bool hasRows = m_list->topLevelItemCount() > 0;
  const QString value = hasRows ? QStringLiteral("1") : QStringLiteral("0");
  for (const char* name : kTransportVariables)
    m_movie.SetVariable(QString::fromLatin1(name), value);
  m_movie.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  m_noTracks->setVisible(!hasRows);
  // Needed here because removing rows raises no itemChanged: without it, the movie would still
  // believe a track was ticked after the list was cleared.
  AnnounceTicked();
  emit Listed();
}

void TrackList::AnnounceTicked() {
  bool ticked = false;
  for (int row = 0; row < RowCount() && !ticked; ++row) ticked = RowChecked(row);
  const QString value = ticked ? QStringLiteral("1") : QStringLiteral("0");
  // m_tickedShown starts empty and so equals neither "1" nor "0", which means the first call
  // always reaches the movie.
  if (value == m_tickedShown) return;
  m_tickedShown = value;
  m_movie.SetVariable(QString::fromLatin1(kTracksTickedVariable), value);
}

}  // namespace qm::cd
