#include "drivepanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

#include "bass.h"
#include "cdlog.h"
#include "checkvalue.h"
#include "dialogservice.h"
#include "kbps.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "modfunctions.h"
#include "movie.h"
#include "readmodebox.h"
#include "readoffsetbox.h"
#include "tracklist.h"

namespace qm::cd {

namespace {

// A guard against a drive list that never ends; no machine comes near it.
constexpr int kMaxDrives = 1000;

// The RWFlags bit shown by each of the capability boxes 0 to 10.
constexpr DWORD kReadFlagBits[] = {
    BASS_CD_RWFLAG_READCDR,  BASS_CD_RWFLAG_READCDRW,  BASS_CD_RWFLAG_READCDRW2,
    BASS_CD_RWFLAG_READDVD,  BASS_CD_RWFLAG_READDVDR,  BASS_CD_RWFLAG_READDVDRAM,
    BASS_CD_RWFLAG_READM2F1, BASS_CD_RWFLAG_READM2F2,  BASS_CD_RWFLAG_READMULTI,
    BASS_CD_RWFLAG_READCDDA, BASS_CD_RWFLAG_READCDDASA};

// Positions in chkRWFlags, following the eleven read capability boxes 0 to 10.
constexpr int kBoxCanOpen = 11;
constexpr int kBoxCanLock = 12;
constexpr int kBoxLocked = 13;
constexpr int kBoxOpen = 14;
// Positions of the door buttons in cmdButton.
constexpr int kButtonLock = 3;
constexpr int kButtonUnlock = 4;
constexpr int kButtonOpen = 5;
constexpr int kButtonClose = 6;

// Entries sort as a drop-down list sorts: ignoring case first; equal texts keep their order.
bool SortsBefore(const QString& a, const QString& b) {
  // Texts that differ only in case are told apart by the second comparison, which puts "A" before
  // "a"; identical texts give false both ways round.
  const int folded = QString::compare(a, b, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// A refused door request is not the user's business, but it is worth a line in the log.
void RequestDoor(DWORD drive, DWORD action) {
  if (!BASS_CD_Door(drive, action))
    qCInfo(lcCd) << "drive" << drive << "refused door action" << action << "error"
                 << BASS_ErrorGetCode();
}

// Long entries (an image's full path) keep both ends: the list elides in the middle, so that the
// file name stays, and opens as wide as its longest entry, as far as the screen allows.
void FitChooserPopup(QComboBox* chooser) {
  QAbstractItemView* view = chooser->view();
  view->setTextElideMode(Qt::ElideMiddle);
  const QFontMetrics metrics(view->font());
  int widest = 0;
  for (int i = 0; i < chooser->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(chooser->itemText(i)));
  const QScreen* screen = chooser->screen();
  const int room = screen ? screen->availableGeometry().width() - 40 : 1000;
  // The width is capped by the room on the screen: at 1920 pixels the room is 1880, so an entry
  // 2500 wide gets 1880 and is elided.
  view->setMinimumWidth(std::min(widest + 40, room));
}

}  // namespace

DrivePanel::DrivePanel(MainControls& controls, MainState& state, IMovie& movie,
                       TrackList& trackList)
    : m_chooser(controls.cmbCDDrives),
      m_buttons(controls.cmdButton),
      m_flags(controls.chkRWFlags),
      m_maxReadSpeed(controls.lblMaxReadSpeed),
      m_cacheSize(controls.lblCacheSize),
      m_state(state),
      m_movie(movie),
      m_trackList(trackList),
      m_readOffset(new ReadOffsetBox(controls.frCDInfo)) {
  // Tab goes from the chooser to the read offset and on to the read mode and speed.
  QWidget* offset = controls.frCDInfo->findChild<QWidget*>(QStringLiteral("spnReadOffset"));
  if (offset) QWidget::setTabOrder(m_chooser, offset);
  new ReadModeBox(controls.frCDInfo, offset ? offset : m_chooser);  // owned by the panel's frame
  connect(m_chooser, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) DriveSelected();
  });
  ConnectDoorButtons();
}

void DrivePanel::ConnectDoorButtons() {
  // Reads the state at each click, so the buttons act on the drive selected then and not on the
  // one at connection time.
  const auto drive = [this] { return static_cast<DWORD>(m_state.CurrentDrive); };
  connect(m_buttons[kButtonLock], &QPushButton::clicked, this,
          [=] { RequestDoor(drive(), BASS_CD_DOOR_LOCK); });
  connect(m_buttons[kButtonUnlock], &QPushButton::clicked, this,
          [=] { RequestDoor(drive(), BASS_CD_DOOR_UNLOCK); });
  connect(m_buttons[kButtonOpen], &QPushButton::clicked, this, [=, this] {
    // Playback stops before the request, so that the current channel is not left reading from a
    // disc on its way out.
    BASS_ChannelStop(m_state.CurrentChannel);
    RequestDoor(drive(), BASS_CD_DOOR_OPEN);
  });
  connect(m_buttons[kButtonClose], &QPushButton::clicked, this, [=, this] {
    RequestDoor(drive(), BASS_CD_DOOR_CLOSE);
    ShowDriveInfo();
  });
}

// Expects an empty chooser, since entries are added without clearing it. Drives are asked for from
// 0 upwards until one has no description, so drive ends as the number of drives listed.
bool DrivePanel::EnumerateDrives(QString* error) {
  QComboBox* chooser = m_chooser;
  int32_t drive = 0;
  bool complete = true;
  {
    // Inserting into an empty list makes Qt select the entry; the selection comes after.
    const QSignalBlocker quiet(chooser);
    for (; const char* description = BASS_CD_GetDriveDescription(static_cast<DWORD>(drive));
         ++drive) {
      // Tested once a description has been found: exactly 1000 drives still count as complete, and
      // only one more ends the walk early.
      if (drive == kMaxDrives) {
        complete = false;
        break;
      }
      const char* name = BASS_CD_GetDriveName(static_cast<DWORD>(drive));
      AddDriveEntry(AnsiPtrToString(name) + QStringLiteral(": ") + AnsiPtrToString(description),
                    drive);
    }
    // Undoes Qt's own selection while signals are still blocked. Without this, selecting entry 0
    // below could be no change, and DriveSelected would not run.
    chooser->setCurrentIndex(-1);
  }
  FitChooserPopup(chooser);
  // Runs after the blocker is gone, so the change signal calls DriveSelected and fills the state,
  // the drive information and the track list. Entry 0 is the first in text order, which need not
  // be drive 0.
  if (chooser->count() > 0) chooser->setCurrentIndex(0);
  // Three drives leave 2 here, and no drives leave -1.
  m_state.LastDriveIndex = drive - 1;
  if (!complete) {
    const QString reason = QStringLiteral("The drive list has more than %1 drives").arg(kMaxDrives);
    qCWarning(lcCd) << reason;
    if (error) *error = reason;
  }
  return complete;
}

// Walks past each entry that does not sort after the new text, so "b" goes between "A" and "C",
// and an equal text lands behind the earlier one. The drive index travels as item data because the
// position says nothing about it.
void DrivePanel::AddDriveEntry(const QString& text, int driveIndex) {
  QComboBox* chooser = m_chooser;
  int position = 0;
  while (position < chooser->count() && !SortsBefore(text, chooser->itemText(position))) ++position;
  chooser->insertItem(position, text, driveIndex);
}

void DrivePanel::DriveSelected() {
  QComboBox* chooser = m_chooser;
  bool ok = false;
  const int drive = chooser->currentData(Qt::UserRole).toInt(&ok);
  // A missing index would read as 0 and pass for the first drive; ok tells the two apart.
  if (!ok) {
    qCWarning(lcCd) << "drive chooser entry" << chooser->currentIndex() << "has no drive index";
    return;
  }
  // Set first, because ShowDriveInfo takes the drive from the state and not from the chooser.
  m_state.CurrentDrive = drive;
  chooser->setToolTip(chooser->currentText());
  ShowDriveInfo();
  m_trackList.RefreshTrackList();
}

// Takes the first entry that matches; when none does, the selection stays as it is and the result
// is false.
bool DrivePanel::SelectDriveNamed(const QString& name) {
  // Empty when no such file exists, and then only the exact drive name matches. Otherwise a
  // relative path or a symbolic link to the same file matches too.
  const QString wanted = QFileInfo(name).canonicalFilePath();
  QComboBox* chooser = m_chooser;
  for (int entry = 0; entry < chooser->count(); ++entry) {
    const auto drive = static_cast<DWORD>(chooser->itemData(entry, Qt::UserRole).toInt());
    const QString driveName = AnsiPtrToString(BASS_CD_GetDriveName(drive));
    if (driveName != name &&
        (wanted.isEmpty() || QFileInfo(driveName).canonicalFilePath() != wanted))
      continue;
    // The selection behaviour runs even when the entry is already the current one.
    if (chooser->currentIndex() == entry)
      DriveSelected();
    else
      chooser->setCurrentIndex(entry);
    return true;
  }
  return false;
}

void DrivePanel::ShowDriveInfo() {
  const auto drive = static_cast<DWORD>(m_state.CurrentDrive);
  BASS_CD_INFO info{};
  info.size = sizeof(BASS_CD_INFO);
  if (!BASS_CD_GetInfo(drive, &info)) {
    qCInfo(lcCd) << "no drive information for drive" << drive << "error" << BASS_ErrorGetCode();
    // After a failed query the zeroed structure clears the capability boxes, disables the four
    // door buttons and leaves both labels without digits, so nothing of the previous drive stays
    // on show.
    info = BASS_CD_INFO{};
  }
  auto& boxes = m_flags;
  for (size_t i = 0; i < std::size(kReadFlagBits); ++i)
    SetCheckValue(boxes[i], (info.rwflags & kReadFlagBits[i]) ? 1 : 0);
  SetCheckValue(boxes[kBoxCanOpen], info.canopen ? 1 : 0);
  SetCheckValue(boxes[kBoxCanLock], info.canlock ? 1 : 0);
  m_buttons[kButtonOpen]->setEnabled(info.canopen != 0);
  m_buttons[kButtonClose]->setEnabled(info.canopen != 0);
  if (info.canlock) {
    SetCheckValue(boxes[kBoxLocked], BASS_CD_DoorIsLocked(drive) ? 1 : 0);
  } else {
    // A drive that cannot lock its door has no lock state to show, so the box gets 2 instead of 0
    // or 1.
    SetCheckValue(boxes[kBoxLocked], 2);
  }
  m_buttons[kButtonLock]->setEnabled(info.canlock != 0);
  m_buttons[kButtonUnlock]->setEnabled(info.canlock != 0);
  m_maxReadSpeed->setText(FormatKbps(info.maxspeed, QLocale::system()));
  m_cacheSize->setText(FormatKbps(info.cache, QLocale::system()));
  m_readOffset->ShowDrive(AnsiPtrToString(BASS_CD_GetDriveName(drive)),
                          AnsiPtrToString(BASS_CD_GetDriveDescription(drive)));
}

// The boxes are set at every call and show both facts. The movie gets a single word, in which open
// wins over locked.
void DrivePanel::ShowDoorState(bool open, bool locked) {
  SetCheckValue(m_flags[kBoxOpen], open ? 1 : 0);
  SetCheckValue(m_flags[kBoxLocked], locked ? 1 : 0);
  // The skin's door badge follows the drive, told only when the state changes.
  const QString door = open     ? QStringLiteral("open")
                       : locked ? QStringLiteral("locked")
                                : QStringLiteral("closed");
  if (door == m_doorShown) return;
  m_doorShown = door;
  m_movie.SetVariable(QString::fromLatin1(kDoorVariable), door);
}

// Answers from the box that ShowDoorState sets, without asking the drive.
bool DrivePanel::DoorShownOpen() const {
  return CheckValue(m_flags[kBoxOpen]) != 0;
}

void DrivePanel::ToggleDoorLock() {
  const auto drive = static_cast<DWORD>(m_state.CurrentDrive);
  // Read once, so that the value given to the movie and the request to the drive agree.
  const bool locked = BASS_CD_DoorIsLocked(drive);
  // The movie learns the state the door is being put into before the drive is asked.
  m_movie.SetVariable(QStringLiteral("_root.lock"),
                      locked ? QStringLiteral("0") : QStringLiteral("1"));
  // Set to 1 in both directions; _root.lock alone tells locking from unlocking.
  m_movie.SetVariable(QStringLiteral("_root.lockFlag"), QStringLiteral("1"));
  RequestDoor(drive, locked ? BASS_CD_DOOR_UNLOCK : BASS_CD_DOOR_LOCK);
}

void DrivePanel::ToggleDoor() {
  const auto drive = static_cast<DWORD>(m_state.CurrentDrive);
  // Tested before playback is stopped, so that a locked door leaves the music running.
  if (BASS_CD_DoorIsLocked(drive)) {
    // Nothing moves, and the user learns why and what to do.
    Dialogs().MessageBox(m_chooser->window(), kDoorLockedText, QStringLiteral("Door locked"),
                         DlgIcon::Information, DlgButtons::Ok);
    return;
  }
  BASS_ChannelStop(m_state.CurrentChannel);
  // The drive's present state picks the direction: an open door is closed, otherwise it is opened.
  RequestDoor(drive, BASS_CD_DoorIsOpen(drive) ? BASS_CD_DOOR_CLOSE : BASS_CD_DOOR_OPEN);
  ShowDriveInfo();
  // The disc may have gone or come with the door, so the list is rebuilt after the request.
  m_trackList.RefreshTrackList();
}

}  // namespace qm::cd
