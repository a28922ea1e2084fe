/*
 * Runs ffprobe on a file and turns its JSON into a MediaProbe, or returns the default one, with
 * duration -1, on failure.
 */
#include "mediaprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qm::test {

MediaProbe ProbeMedia(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {"-v", "error", "-show_entries",
           "format=duration:format_tags:stream=codec_name:stream_tags", "-of", "json", path});
  MediaProbe probe;
  // waitForFinished also fails when ffprobe cannot start, and gives up after 60 seconds.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return probe;
  const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  const QJsonObject format = root["format"].toObject();
  bool ok = false;
  const double duration = format["duration"].toString().toDouble(&ok);
  if (ok) probe.duration = duration;
  auto take = [&probe](const QJsonObject& tags) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
      probe.tags[it.key().toLower()] = it.value().toString();
  };
  // Container tags go in first, so a stream's tag of the same lowercase name replaces them, and a
  // later stream's replaces an earlier one's.
  take(format["tags"].toObject());
  const QJsonArray streams = root["streams"].toArray();
  for (const QJsonValue& stream : streams) take(stream.toObject()["tags"].toObject());
  if (!streams.isEmpty()) probe.codec = streams.first().toObject()["codec_name"].toString();
  return probe;
}

}  // namespace qm::test
