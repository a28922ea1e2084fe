// An encoder process's sink cut short: a stop or a failure ends an encoder that takes no input
// within the stop's two seconds, even when the job's interrupt has not reached the sink (the
// worker can see the stop first), and leaves no file under the track's name.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>

#include "bass.h"
#include "discfixture.h"
#include "paralleltracks.h"

namespace qm::ripping {
namespace {

struct CutShortCase {
  const char* name;
  bool abort;  // the track failed (Abort), else it was stopped (Finish(false))
  friend void PrintTo(const CutShortCase& row, std::ostream* out) { *out << row.name; }
};

class EncoderSinkCutShort : public ::testing::TestWithParam<CutShortCase> {
 protected:
  void SetUp() override {
    static bool engineReady = BASS_Init(1, 44100, 0, nullptr, nullptr);
    ASSERT_TRUE(engineReady) << "engine code " << BASS_ErrorGetCode();
    const QString bin = Path("fakebin");
    QDir().mkpath(bin);
    // Notes its process id, then never reads its input.
    QFile lame(bin + QStringLiteral("/lame"));
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    lame.write("#!/bin/sh\necho $$ > '" + PidFile().toUtf8() + ".new'; mv '" + PidFile().toUtf8() +
               ".new' '" + PidFile().toUtf8() + "'\nexec sleep 600\n");
    lame.close();
    lame.setPermissions(lame.permissions() | QFile::ExeOwner);
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);
  }
  void TearDown() override { qputenv("PATH", m_oldPath); }
  QString Path(const char* name) const { return QString::fromStdString(m_dir.File(name)); }
  QString PidFile() const { return Path("encoder.pid"); }
  // The encoder's process id once it runs; 0 if it never noted one.
  int EncoderPid() const {
    for (int i = 0; i < 500 && !QFile::exists(PidFile()); ++i) QThread::msleep(10);
    QFile file(PidFile());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().trimmed().toInt();
  }

  test::TempDir m_dir;
  QByteArray m_oldPath;
};

TEST_P(EncoderSinkCutShort, EndsAnEncoderThatTakesNothingWithinTheStopsTime) {
  SinkSetup setup;
  setup.format = {OutputFormat::Mp3, true, 128};
  setup.targets[0].path = Path("TRACK1.mp3");
  QString reason;
  const SinkFactory sinks = MakeSinkFactory(setup, &reason);
  ASSERT_TRUE(sinks) << reason.toStdString();
  TrackOutcome failure;
  std::unique_ptr<TrackSink> sink = sinks(0, &failure);
  ASSERT_TRUE(sink) << failure.reason.toStdString();
  // Less than the encoder's pipe holds, so the write does not wait and no interrupt is needed.
  const PcmBlock block(64 * 1024, 0);
  ASSERT_TRUE(sink->Write(block, &reason)) << reason.toStdString();
  const int pid = EncoderPid();
  ASSERT_GT(pid, 0);

  QElapsedTimer timer;
  timer.start();
  if (GetParam().abort) {
    sink->Abort();
  } else {
    EXPECT_FALSE(sink->Finish(false, &reason));
    EXPECT_TRUE(sink->NotKept()) << reason.toStdString();  // the encoder wrote no audio
  }
  EXPECT_LT(timer.elapsed(), 2000);
  errno = 0;
  EXPECT_NE(::kill(pid_t(pid), 0), 0);
  EXPECT_EQ(errno, ESRCH);  // ended and reaped
  sink.reset();
  EXPECT_FALSE(QFile::exists(setup.targets[0].path));
}

INSTANTIATE_TEST_SUITE_P(Ends, EncoderSinkCutShort,
                         ::testing::Values(CutShortCase{"Stopped", false},
                                           CutShortCase{"Failed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::ripping
