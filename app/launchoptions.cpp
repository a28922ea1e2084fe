/*
 * Parses the command line into LaunchOptions and turns the drive argument into an absolute path.
 * ParseLaunchArguments walks the arguments once, steps over what belongs to Qt, and passes the
 * single free argument to DriveFromArgument. AddImageDriveIfNeeded takes such a path and adds it
 * to the engine's drive list if it is an image file not yet there.
 */
#include "launchoptions.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "bass.h"

namespace qm {
namespace {

// Qt's own options that take a value, so that the value is not taken for a drive.
bool IsQtOptionWithValue(const QString& a) {
  static const QStringList kWithValue = {
      QStringLiteral("-platform"),      QStringLiteral("-platformpluginpath"),
      QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
      QStringLiteral("-qmljsdebugger"), QStringLiteral("-style"),
      QStringLiteral("-stylesheet"),    QStringLiteral("-display"),
      QStringLiteral("-title"),         QStringLiteral("-qwindowgeometry"),
      QStringLiteral("-qwindowtitle"),  QStringLiteral("-qwindowicon"),
      QStringLiteral("-session"),       QStringLiteral("-name")};
  // Dropping one dash lets the double-dash spelling match too: "--platform" becomes "-platform".
  return kWithValue.contains(a) || kWithValue.contains(a.mid(1));
}

// Starts from fresh options, so flags and a drive read before the error are discarded.
LaunchOptions UsageError(const QString& text) {
  LaunchOptions options;
  options.error = text;
  return options;
}

}  // namespace

QString DriveFromArgument(const QString& argument) {
  const QUrl url(argument);
  if (url.scheme() == QStringLiteral("cdda")) {
    // cdda://sr0 names the device by its host part; cdda:///dev/sr0 by its path.
    const QString device = url.host().isEmpty() ? url.path() : url.host();
    // A bare name gets the device folder, so "sr0" becomes "/dev/sr0"; a path that already starts
    // with a slash is kept.
    return device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
  }
  if (url.scheme() == QStringLiteral("file")) return QDir::cleanPath(url.toLocalFile());
  // Made absolute at once, because the load sequence later changes the current directory and a
  // relative path would then point elsewhere.
  return QDir::cleanPath(QDir::current().absoluteFilePath(argument));
}

LaunchOptions ParseLaunchArguments(const QStringList& arguments) {
  LaunchOptions options;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QStringLiteral("--version") || a == QStringLiteral("-v")) {
      options.showVersion = true;
    } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
      options.showHelp = true;
    } else if (a == QStringLiteral("--rip")) {
      options.rip = true;
    } else if (IsQtOptionWithValue(a)) {
      // Steps over the option's value; if the option is the last argument, the loop simply ends.
      ++i;
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      if (!a.startsWith(QStringLiteral("--"))) continue;  // Qt's own switches (-reverse...)
      return UsageError(QStringLiteral("unknown option '%1'").arg(a));
    } else if (!options.drive.isEmpty()) {
      return UsageError(QStringLiteral("more than one drive given ('%1')").arg(a));
    } else if (!a.isEmpty()) {
      // An empty argument is ignored, and a lone "-" arrives here as a drive name because the
      // option test needs more than one character.
      options.drive = DriveFromArgument(a);
    }
  }
  return options;
}

void AddImageDriveIfNeeded(const QString& drive) {
  const QFileInfo info(drive);
  if (drive.isEmpty() || !info.isFile()) return;
  // Canonical paths resolve symbolic links, so one image reached by two different paths is not
  // added twice.
  const QString wanted = info.canonicalFilePath();
  for (DWORD index = 0; const char* name = BASS_CD_GetDriveName(index); ++index) {
    if (QFileInfo(QString::fromUtf8(name)).canonicalFilePath() == wanted) return;
  }
  BASS_CD_AddImage(drive.toUtf8().constData());
}

QString LaunchUsage() {
  return QStringLiteral(
      "Usage: quillmere [--rip] [DRIVE]\n"
      "Plays audio CDs and rips their tracks.\n\n"
      "  DRIVE      a CD device such as /dev/sr0, a CUE, TOC or NRG disc image, or a cdda://\n"
      "             address; the window opens with that drive selected\n"
      "  --rip      tick every track of the drive and start ripping it\n"
      "  --version  print the program's version and exit\n"
      "  --help     print this text and exit\n");
}

}  // namespace qm
