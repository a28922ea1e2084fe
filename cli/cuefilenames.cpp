/*
 * Maps a cue sheet's tracks to file names in one pass, carrying the latest FILE name and TRACK
 * number forward until an INDEX 01 line ties them together.
 */
#include "cuefilenames.h"

#include <QStringList>

namespace qm::cli {

namespace {

// The name of a FILE line's rest: "name with blanks" TYPE, or name TYPE.
QString FileName(QString rest) {
  rest = rest.trimmed();
  if (rest.startsWith(u'"')) return ReadQuotedCueName(rest).name;
  // The last blank parts name from type, so My Song.wav WAVE gives My Song.wav; a rest without a
  // blank is taken whole.
  const qsizetype space = rest.lastIndexOf(u' ');
  return space > 0 ? rest.left(space).trimmed() : rest;
}

}  // namespace

QuotedCueName ReadQuotedCueName(const QString& text) {
  QuotedCueName quoted;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      // The character after a backslash is taken literally, so an escaped quote does not end the
      // name.
      quoted.name += text[++i];
    } else if (text[i] == u'"') {
      quoted.closed = true;
      return quoted;
    } else {
      quoted.name += text[i];
    }
  }
  return quoted;
}

QMap<int, QString> CueTrackFiles(const QByteArray& sheet) {
  QMap<int, QString> files;
  QString current;
  int track = 0;
  QString text = QString::fromUtf8(sheet);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  for (QString line : text.split(u'\n')) {
    line = line.trimmed();
    if (line.startsWith(QLatin1String("FILE "), Qt::CaseInsensitive)) {
      current = FileName(line.mid(5));
    } else if (line.startsWith(QLatin1String("TRACK "), Qt::CaseInsensitive)) {
      bool ok = false;
      track = line.mid(6).section(u' ', 0, 0, QString::SectionSkipEmpty).toInt(&ok);
      // Zero keeps the INDEX lines of an unreadable TRACK from being filed under the track before
      // it.
      if (!ok) track = 0;
    } else if (line.startsWith(QLatin1String("INDEX 01 "), Qt::CaseInsensitive) && track > 0) {
      files.insert(track, current);
    }
  }
  return files;
}

}  // namespace qm::cli
