// What the window's command line asks for: a drive to open with (a device, a disc image, or the
// cdda:// or file:// address a desktop passes when an audio CD is inserted), and whether to rip it
// straight away. Read before the window (and its display) exists, so --version and --help work
// anywhere.
#pragma once

#include <QString>
#include <QStringList>

namespace qm {

struct LaunchOptions {
  bool showVersion = false;
  bool showHelp = false;
  bool rip = false;  // tick every track of the drive and start ripping
  QString drive;     // a device or image path, absolute; empty: the first drive
  QString error;     // a usage error, for standard error; the rest is then unset
};

// `arguments` without the program's name. Qt's own options (-platform, -style...) are left to
// QApplication and ignored here.
LaunchOptions ParseLaunchArguments(const QStringList& arguments);

// The drive a desktop or a user names: "cdda://sr0" and "cdda:///dev/sr0" give "/dev/sr0",
// "file:///a/b.cue" gives "/a/b.cue", a relative path becomes absolute.
QString DriveFromArgument(const QString& argument);

// Opens a disc image named on the command line as a further drive, unless a drive of that name
// (a physical device, or an image of QUILLMERE_DISC_IMAGES) is already listed. Call before the
// window lists its drives.
void AddImageDriveIfNeeded(const QString& drive);

// The usage text of --help.
QString LaunchUsage();

}  // namespace qm
