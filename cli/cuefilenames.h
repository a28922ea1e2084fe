// The file each track of a cue sheet lies in, as the sheet names it: what a check of an existing
// rip reports per track. The engine reads the sheet itself; this only names the files.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qm::cli {

// A quoted name at the start of `text` (after its opening quote), with the backslash escapes the
// program's sheets use; `closed` is false when the text ends before the closing quote.
struct QuotedCueName {
  QString name;
  bool closed = false;
};
QuotedCueName ReadQuotedCueName(const QString& text);

// Track number to the name of the FILE its INDEX 01 lies in (a pregap may end the file before).
// Quoted names may hold blanks and backslash-escaped quotes; other lines are skipped.
QMap<int, QString> CueTrackFiles(const QByteArray& sheet);

}  // namespace qm::cli
