// Feeding the encoders a generated track and looking at their files with independent tools.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "discfixture.h"
#include "pcmencoder.h"

namespace qm::encoders::test {

// A track of the fixture writer's samples, `seconds` long.
inline std::vector<uint8_t> TrackPcm(double seconds, size_t trackIndex = 0) {
  return qm::test::ExpectedTrackPcm(qm::test::AudioDisc({seconds}), trackIndex);
}

// Writes `pcm` in pieces of `chunk` bytes (odd sizes cut frames in two) and finishes the file.
inline void Feed(PcmEncoder& encoder, const std::vector<uint8_t>& pcm, size_t chunk) {
  QString error;
  for (size_t at = 0; at < pcm.size(); at += chunk)
    ASSERT_TRUE(encoder.Write(pcm.data() + at, std::min(chunk, pcm.size() - at), &error))
        << error.toStdString();
  ASSERT_TRUE(encoder.Finish(&error)) << error.toStdString();
}

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline ToolRun RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ToolRun run;
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return run;
  run.exitCode = p.exitCode();
  run.out = p.readAllStandardOutput();
  run.err = p.readAllStandardError();
  return run;
}

inline QString Path(const qm::test::TempDir& dir, const char* name) {
  return QString::fromStdString(dir.File(name));
}

}  // namespace qm::encoders::test
