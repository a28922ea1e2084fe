/*
 * Tests the drive panel on disc images loaded as virtual drives. Choosing an entry in the list of
 * drives sets CurrentDrive, and from there the capability boxes are filled, the track list is
 * rebuilt and the transport variables are written to the movie. The tests therefore look at the
 * controls, the recorded writes and the engine's own door state together. The ways of working the
 * door differ in what they refresh afterwards, and much of the code below pins down those
 * differences.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "cdpanelfixture.h"
#include "checkvalue.h"
#include "kbps.h"
#include "modfunctions.h"

namespace qm::cd::test {
namespace {

using qm::test::AudioDisc;

class DrivePanelTest : public CdPanelTest {
 protected:
  // Enumerates after adding a three-track disc; returns its drive, which becomes current.
  int32_t EnumerateOneDisc() {
    // The added drive is made current by hand, because on a machine with physical drives the
    // chooser may select one of those first. The panel and list are then refreshed as a selection
    // would do, and the writes are dropped so that a test sees just its own.
    const int32_t drive = AddDisc("disc", AudioDisc({1, 1, 2}));
    QString error;
    EXPECT_TRUE(m_panel.EnumerateDrives(&error)) << error.toStdString();
    m_state.CurrentDrive = drive;
    m_panel.ShowDriveInfo();
    m_list.RefreshTrackList();
    m_movie.writes.clear();
    return drive;
  }
  // The value is 1 for a checked box and 0 for an unchecked one, unlike Qt::CheckState, where
  // Checked is 2.
  int Box(int index) const { return CheckValue(m_controls.chkRWFlags[index]); }
  QPushButton* Button(int index) const { return m_controls.cmdButton[index]; }
  // Builds the chooser's text for a drive, "name: description", so entries can be found without
  // knowing their position.
  QString EntryText(int32_t drive) const {
    return QString::fromUtf8(BASS_CD_GetDriveName(static_cast<DWORD>(drive))) +
           QStringLiteral(": ") +
           QString::fromUtf8(BASS_CD_GetDriveDescription(static_cast<DWORD>(drive)));
  }
  bool IsOpen(int32_t drive) const { return BASS_CD_DoorIsOpen(static_cast<DWORD>(drive)); }
  bool IsLocked(int32_t drive) const { return BASS_CD_DoorIsLocked(static_cast<DWORD>(drive)); }
};

TEST_F(DrivePanelTest, ChooserSortsByTextAndSelectsTheFirstEntry) {
  // Added in this order, z gets the lower index but sorts after a.
  const int32_t zDrive = AddDisc("z", AudioDisc({1, 1, 1, 1, 1}));
  const int32_t aDrive = AddDisc("a", AudioDisc({1, 1, 1}));
  ASSERT_EQ(aDrive, zDrive + 1);

  QString error;
  ASSERT_TRUE(m_panel.EnumerateDrives(&error)) << error.toStdString();

  QComboBox* chooser = m_controls.cmbCDDrives;
  ASSERT_EQ(chooser->count(), m_physicalDrives + 2);
  const int aPos = chooser->findText(EntryText(aDrive));
  const int zPos = chooser->findText(EntryText(zDrive));
  ASSERT_GE(aPos, 0);
  ASSERT_GE(zPos, 0);
  EXPECT_LT(aPos, zPos);
  // Sorting separates position from drive index, so the index travels with the entry as item data.
  EXPECT_EQ(chooser->itemData(aPos).toInt(), aDrive);
  EXPECT_EQ(chooser->itemData(zPos).toInt(), zDrive);
  for (int i = 1; i < chooser->count(); ++i)
    EXPECT_LE(QString::compare(chooser->itemText(i - 1), chooser->itemText(i), Qt::CaseInsensitive),
              0);

  EXPECT_EQ(chooser->currentIndex(), 0);
  EXPECT_EQ(m_state.CurrentDrive, chooser->itemData(0).toInt());
  // This is the highest drive index, not a position in the chooser; a was added last and so has
  // it.
  EXPECT_EQ(m_state.LastDriveIndex, aDrive);
  // The exact positions hold just when the images are the only drives; a physical drive could sort
  // before them.
  if (m_physicalDrives == 0) {
    // The image named a is listed and selected first although its index is 1.
    EXPECT_EQ(aPos, 0);
    EXPECT_EQ(m_state.CurrentDrive, 1);
    EXPECT_EQ(m_controls.lsTracks->topLevelItemCount(), 3);
    EXPECT_EQ(Box(9), 1);  // the selection filled the panel too
    EXPECT_EQ(Transport(m_movie.writes), TransportWrites("1"));
  }
}

// Since a sorts before z, z is not the entry selected at first. Choosing it is a real change of
// index, without which Qt would emit no signal.
TEST_F(DrivePanelTest, SelectingAnotherEntryMakesItsDriveCurrent) {
  const int32_t zDrive = AddDisc("z", AudioDisc({1, 1, 1, 1, 1}));
  AddDisc("a", AudioDisc({1, 1, 1}));
  ASSERT_TRUE(m_panel.EnumerateDrives(nullptr));
  m_movie.writes.clear();

  // As the settings loader does with a saved position.
  m_controls.cmbCDDrives->setCurrentIndex(m_controls.cmbCDDrives->findText(EntryText(zDrive)));
  EXPECT_EQ(m_state.CurrentDrive, zDrive);
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("1"));
}

TEST_F(DrivePanelTest, SelectingARefusedImageShowsWhyUnderTheList) {
  const int32_t good = AddDisc("good", AudioDisc({1, 1}));
  const std::string sheet = m_dir.File("torn.cue");
  std::ofstream(sheet)
      << "FILE \"good.bin\" BINARY\n  TRACK 01 AUDIO\nMxx\n    INDEX 01 00:00:00\n";
  // The sheet is broken on its third line, yet it still gets a drive; the reason for the refusal
  // shows once that drive is selected.
  const auto torn = static_cast<int32_t>(BASS_CD_AddImage(sheet.c_str()));
  ASSERT_TRUE(m_panel.EnumerateDrives(nullptr));
  // Read while the torn drive is not yet selected: "good" sorts before "torn", so this is the
  // ordinary hint.
  const QString hint = m_controls.lblNoTracks->text();

  m_controls.cmbCDDrives->setCurrentIndex(m_controls.cmbCDDrives->findText(EntryText(torn)));
  ASSERT_EQ(m_state.CurrentDrive, torn);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_FALSE(m_controls.lblNoTracks->isHidden());
  const QString shown = m_controls.lblNoTracks->text();
  EXPECT_TRUE(shown.contains(QString::fromStdString(sheet))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("line 3: bad character 'M'"))) << shown.toStdString();

  // Another drive brings the usual hint back.
  m_controls.cmbCDDrives->setCurrentIndex(m_controls.cmbCDDrives->findText(EntryText(good)));
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(m_controls.lblNoTracks->text(), hint);
  EXPECT_FALSE(hint.contains(QString::fromStdString(sheet)));
}

// With nothing to select, CurrentDrive keeps its initial 0, which here does not mean that a drive
// 0 exists. The last index of -1 is what tells that there are none.
TEST_F(DrivePanelTest, NoDrivesLeavesEverythingUnselected) {
  if (m_physicalDrives > 0) GTEST_SKIP() << "this machine has CD drives";
  ASSERT_TRUE(m_panel.EnumerateDrives(nullptr));
  EXPECT_EQ(m_controls.cmbCDDrives->count(), 0);
  EXPECT_EQ(m_controls.cmbCDDrives->currentIndex(), -1);
  EXPECT_EQ(m_state.CurrentDrive, 0);
  EXPECT_EQ(m_state.LastDriveIndex, -1);
  EXPECT_TRUE(m_movie.writes.empty());
  EXPECT_EQ(m_controls.lblMaxReadSpeed->text(), QString());
}

TEST_F(DrivePanelTest, CapabilityBoxesFollowTheDriveRecord) {
  const int32_t drive = EnumerateOneDisc();
  BASS_CD_INFO info{};
  info.size = sizeof(info);
  ASSERT_TRUE(BASS_CD_GetInfo(static_cast<DWORD>(drive), &info));

  // The position in this table is the index of the box: bit 0x1 belongs to box 0 and 0x2000000 to
  // box 10. Boxes 11 to 13 come from other sources: whether the drive opens, whether it locks, and
  // whether it is locked now.
  const DWORD bits[] = {0x1,      0x2,      0x4,      0x8,       0x10,     0x20,
                        0x100000, 0x200000, 0x400000, 0x1000000, 0x2000000};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Box(i), (info.rwflags & bits[i]) ? 1 : 0) << "box " << i;
  EXPECT_EQ(Box(11), info.canopen ? 1 : 0);
  EXPECT_EQ(Box(12), info.canlock ? 1 : 0);
  ASSERT_TRUE(info.canopen && info.canlock) << "a virtual drive opens and locks";
  EXPECT_EQ(Box(9), 1);  // an image always reads CD audio
  EXPECT_EQ(Box(13), 0);
  for (int button : {3, 4, 5, 6}) EXPECT_TRUE(Button(button)->isEnabled()) << button;
  EXPECT_EQ(m_controls.lblMaxReadSpeed->text(), FormatKbps(info.maxspeed, QLocale::system()));
  EXPECT_EQ(m_controls.lblCacheSize->text(), FormatKbps(info.cache, QLocale::system()));
  EXPECT_FALSE(m_controls.Frame1->isEnabled());

  // The lock is set on the drive directly, so box 13 changes just because the panel reads the
  // drive again.
  BASS_CD_Door(static_cast<DWORD>(drive), BASS_CD_DOOR_LOCK);
  m_panel.ShowDriveInfo();
  EXPECT_EQ(Box(13), 1);
}

TEST_F(DrivePanelTest, DriveWithoutRecordClearsThePanel) {
  EnumerateOneDisc();
  ASSERT_EQ(Box(9), 1);
  // No drive has this index, so the panel finds no record to show.
  m_state.CurrentDrive = 77;
  m_panel.ShowDriveInfo();
  for (int i = 0; i <= 12; ++i) EXPECT_EQ(Box(i), 0) << "box " << i;
  // The lock box goes to a third value, 2, and not to 0, so it does not claim that the door is
  // unlocked.
  EXPECT_EQ(Box(13), 2);
  for (int button : {3, 4, 5, 6}) EXPECT_FALSE(Button(button)->isEnabled()) << button;
  // The number is left out and the unit stays, with its leading space.
  EXPECT_EQ(m_controls.lblMaxReadSpeed->text(), QStringLiteral(" Kbps"));
  EXPECT_EQ(m_controls.lblCacheSize->text(), QStringLiteral(" Kbps"));
  EXPECT_TRUE(m_movie.writes.empty());
}

TEST_F(DrivePanelTest, LockToggleTellsTheMovieBeforeAskingTheDrive) {
  const int32_t drive = EnumerateOneDisc();
  m_panel.ToggleDoorLock();
  // The lock variable carries the new state, 1 and then 0, while lockFlag is 1 both times.
  EXPECT_EQ(m_movie.writes, (Writes{{"_root.lock", "1"}, {"_root.lockFlag", "1"}}));
  EXPECT_TRUE(IsLocked(drive));
  EXPECT_EQ(Box(13), 0);  // the panel is left to the poller

  m_movie.writes.clear();
  m_panel.ToggleDoorLock();
  EXPECT_EQ(m_movie.writes, (Writes{{"_root.lock", "0"}, {"_root.lockFlag", "1"}}));
  EXPECT_FALSE(IsLocked(drive));
  EXPECT_EQ(RowCount(), 3);
}

TEST_F(DrivePanelTest, DoorToggleOpensAndClosesAndRebuildsTheList) {
  const int32_t drive = EnumerateOneDisc();
  // Unchecking box 0 by hand makes it a marker: the drive has that capability, so a refresh of the
  // panel turns it back to 1 and without one it stays 0. The two tests below use the same trick.
  m_controls.chkRWFlags[0]->setCheckState(Qt::Unchecked);

  m_panel.ToggleDoor();
  EXPECT_TRUE(IsOpen(drive));
  // An open door means no disc, so the list empties, its hint appears and the transport variables
  // go to 0.
  EXPECT_EQ(RowCount(), 0);
  EXPECT_FALSE(m_controls.lblNoTracks->isHidden());
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("0"));
  EXPECT_EQ(Box(0), 1);  // the panel was shown again

  m_movie.writes.clear();
  m_panel.ToggleDoor();
  EXPECT_FALSE(IsOpen(drive));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("1"));
}

// A locked drive ignores the toggle altogether: the door, the rows, the marker box and the movie
// all stay as they were.
TEST_F(DrivePanelTest, DoorToggleDoesNothingWhileLocked) {
  const int32_t drive = EnumerateOneDisc();
  BASS_CD_Door(static_cast<DWORD>(drive), BASS_CD_DOOR_LOCK);
  m_controls.chkRWFlags[0]->setCheckState(Qt::Unchecked);
  m_panel.ToggleDoor();
  EXPECT_FALSE(IsOpen(drive));
  EXPECT_TRUE(IsLocked(drive));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Box(0), 0);
  EXPECT_TRUE(m_movie.writes.empty());
}

TEST_F(DrivePanelTest, LegacyDoorButtonsActWithoutTellingTheMovie) {
  const int32_t drive = EnumerateOneDisc();
  // Buttons 3 and 4 lock and unlock the door, 5 and 6 open and close it.
  Button(3)->click();
  EXPECT_TRUE(IsLocked(drive));
  Button(4)->click();
  EXPECT_FALSE(IsLocked(drive));

  m_controls.chkRWFlags[0]->setCheckState(Qt::Unchecked);
  Button(5)->click();
  EXPECT_TRUE(IsOpen(drive));
  EXPECT_EQ(RowCount(), 3);  // "&Open" refreshes nothing
  EXPECT_EQ(Box(0), 0);

  // The open button left the old rows in place, so the list is emptied here by hand. Zero rows
  // after the close then show that the button did not rebuild it.
  m_list.RefreshTrackList();
  ASSERT_EQ(RowCount(), 0);
  m_movie.writes.clear();
  Button(6)->click();
  EXPECT_FALSE(IsOpen(drive));
  EXPECT_EQ(Box(0), 1);      // "&Close" refreshes the panel
  EXPECT_EQ(RowCount(), 0);  // but not the track list
  EXPECT_TRUE(m_movie.writes.empty());
}

}  // namespace
}  // namespace qm::cd::test
