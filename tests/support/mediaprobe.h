// What ffprobe reads from a finished audio file, for the tests that check encoded output.
#pragma once

#include <QMap>
#include <QString>

namespace qm::test {

struct MediaProbe {
  double duration = -1;  // seconds; negative when ffprobe could not read the file
  QString codec;         // of the first stream
  // The container's tags and every stream's (Ogg keeps its comments with the stream), names in
  // lower case.
  QMap<QString, QString> tags;
};

MediaProbe ProbeMedia(const QString& path);

}  // namespace qm::test
