/*
 * Reads a cue sheet into the files it names and the sector at which each track starts.
 * ReadRipSheet passes the lines in order to ReadLine, where a TRACK joins the latest FILE and an
 * INDEX 01 the latest TRACK. Missing starts can only be found after the last line, and a failure
 * gives up the whole sheet.
 */
#include "ripsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "cuefilenames.h"

namespace qm::cli {

namespace {

// The quoted name after FILE, with the backslash escapes the program's sheets use.
std::optional<QString> QuotedName(const QString& rest) {
  // A name without quotes ends at the first space.
  if (!rest.startsWith(u'"')) {
    const QString bare = rest.section(u' ', 0, 0);
    return bare.isEmpty() ? std::nullopt : std::optional<QString>(bare);
  }
  QuotedCueName quoted = ReadQuotedCueName(rest);
  if (!quoted.closed) return std::nullopt;
  return std::move(quoted.name);
}

// Minutes, seconds and frames as sectors, with 75 to the second: 03:25:40 gives (3 * 60 + 25) * 75
// + 40 = 15415. Seconds above 59 and frames above 74 are refused.
std::optional<int> MsfSectors(const QString& text) {
  static const QRegularExpression kMsf(QStringLiteral("^(\\d{1,3}):(\\d{2}):(\\d{2})$"));
  const QRegularExpressionMatch m = kMsf.match(text);
  if (!m.hasMatch() || m.captured(2).toInt() > 59 || m.captured(3).toInt() > 74)
    return std::nullopt;
  return (m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 75 + m.captured(3).toInt();
}

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// Other keywords, and indexes other than 01, are passed over without an error.
bool ReadLine(const QString& line, const QDir& folder, RipSheet* sheet, QString* error) {
  const QString keyword = line.section(u' ', 0, 0).toUpper();
  const QString rest = line.section(u' ', 1).trimmed();
  if (keyword == QLatin1String("FILE")) {
    const std::optional<QString> name = QuotedName(rest);
    if (!name) return Fail(error, QStringLiteral("a FILE line names no file"));
    // A relative name is taken from the sheet's own folder, not from the working directory.
    sheet->files.append({folder.absoluteFilePath(*name), {}});
  } else if (keyword == QLatin1String("TRACK")) {
    if (sheet->files.isEmpty()) return Fail(error, QStringLiteral("a TRACK comes before any FILE"));
    // The -1 marks a start not seen yet; ReadRipSheet refuses the sheet if it is still there at
    // the end.
    sheet->files.back().tracks.append({rest.section(u' ', 0, 0).toInt(), -1});
  } else if (keyword == QLatin1String("INDEX") && rest.section(u' ', 0, 0).toInt() == 1) {
    const std::optional<int> at = MsfSectors(rest.section(u' ', 1, 1));
    if (!at || sheet->files.isEmpty() || sheet->files.back().tracks.isEmpty())
      return Fail(error, QStringLiteral("an INDEX 01 line is malformed"));
    sheet->files.back().tracks.back().startSectors = *at;
  }
  return true;
}

}  // namespace

std::optional<RipSheet> ReadRipSheet(const QString& path, QString* error) {
  QFile file(path);
  // The size is checked before readAll, so a large file named by mistake is not loaded into
  // memory.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1024 * 1024) {
    Fail(error, QStringLiteral("the cue sheet %1 cannot be read").arg(path));
    return std::nullopt;
  }
  const QDir folder = QFileInfo(path).absoluteDir();
  RipSheet sheet;
  for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (!ReadLine(raw.trimmed(), folder, &sheet, error)) return std::nullopt;
  }
  bool anyTrack = false;
  for (const SheetFile& f : sheet.files) {
    for (const SheetTrack& t : f.tracks) {
      if (t.startSectors < 0) {
        Fail(error, QStringLiteral("track %1 has no INDEX 01").arg(t.number));
        return std::nullopt;
      }
      anyTrack = true;
    }
  }
  // A FILE without tracks is accepted, but a sheet without a single track, such as an empty one,
  // is not.
  if (!anyTrack) {
    Fail(error, QStringLiteral("the cue sheet names no track"));
    return std::nullopt;
  }
  return sheet;
}

}  // namespace qm::cli
