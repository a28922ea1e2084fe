// The "CD Drive" panel: the drive chooser, the drive's capabilities, the door operations, the
// read offset of the drive's model, and the read mode and speed of the window's rips.
#pragma once

#include <QObject>
#include <QString>

#include "maincontrols.h"

namespace qm {
struct MainState;
class IMovie;
}  // namespace qm

namespace qm::cd {

// The movie variable of the door's state: "open", "locked" or "closed".
inline constexpr char kDoorVariable[] = "_root.Door";
// Said when Eject is pressed while the door is locked.
inline const QString kDoorLockedText = QStringLiteral(
    "The drive's door is locked, so it cannot be opened.\r\n\r\nUnlock it first with the "
    "Unlock button (or the L key), then press Eject again.");

class ReadOffsetBox;
class TrackList;

class DrivePanel : public QObject {
  Q_OBJECT

 public:
  // Connects the chooser's selection and the door buttons 3 to 6 of the legacy strip.
  DrivePanel(MainControls& controls, MainState& state, IMovie& movie, TrackList& trackList);

  // Lists every drive in the chooser, sorted by its text, and selects the first entry. Sets
  // LastDriveIndex. False with a reason when the drive list cannot be read to its end.
  bool EnumerateDrives(QString* error);
  // Fills the capability boxes, the door buttons, the two value labels and the read offset for
  // CurrentDrive.
  void ShowDriveInfo();
  // Locks the door when it is unlocked, else unlocks it; tells the movie first.
  void ToggleDoorLock();
  // Opens a closed door or closes an open one, then refreshes the panel and the track list.
  // While the door is locked nothing moves, and a box says how to unlock it.
  void ToggleDoor();
  // Shows the door's state in the "Drive is open" and "Drive is locked" boxes.
  void ShowDoorState(bool open, bool locked);
  // Whether the "Drive is open" box shows an open door.
  bool DoorShownOpen() const;

  // The selection behaviour, for the chooser's current entry: makes its drive CurrentDrive,
  // then refreshes the panel and the track list. Runs by itself whenever the chooser's
  // current entry changes.
  void DriveSelected();
  // Makes the drive named `name` (a device or image path; links are followed) the chooser's
  // current entry, which runs the selection behaviour. False when no drive has that name.
  bool SelectDriveNamed(const QString& name);

 private:
  void AddDriveEntry(const QString& text, int driveIndex);
  void ConnectDoorButtons();

  // The panel's own controls, picked out of the window's.
  QComboBox* m_chooser;
  decltype(MainControls::cmdButton) m_buttons;
  decltype(MainControls::chkRWFlags) m_flags;
  QLabel* m_maxReadSpeed;
  QLabel* m_cacheSize;
  MainState& m_state;
  IMovie& m_movie;
  TrackList& m_trackList;
  ReadOffsetBox* m_readOffset;  // owned by the panel's frame
  QString m_doorShown;          // the door state the movie was last told
};

}  // namespace qm::cd
