// quillmere-rip with several encoders at once (-j): the same files as one track at a time, a
// failing encoder kept to its track, Ctrl-C during parallel encodes, and the read-ahead bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "clitest.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::RunResult;

enum class Compare { Bytes, DecodedPcm };

struct SameFilesCase {
  const char* name;
  QStringList options;
  const char* pattern;  // file name, %1 the track number
  Compare compare;
};

class ParallelCliTest : public CliTest {
 protected:
  // A script in a folder that comes first on PATH, so the ripper finds it by that name.
  void FakeProgram(const QString& name, const QByteArray& script) {
    const QString bin = QString::fromStdString(m_dir.File("fakebin"));
    QDir().mkpath(bin);
    QFile file(bin + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert("PATH", bin + ':' + m_env.value("PATH"));
  }
  // The file decoded by ffmpeg to 16-bit stereo PCM; empty when it cannot be decoded.
  static QByteArray DecodedPcm(const QString& file) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
  }
  static QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Waits until every file exists and has some bytes, while the process runs.
  static bool WaitForFiles(QProcess& p, const QStringList& files) {
    for (int i = 0; i < 60000 && p.state() == QProcess::Running; ++i) {
      if (std::all_of(files.begin(), files.end(),
                      [](const QString& f) { return QFileInfo(f).size() > 4096; }))
        return true;
      QThread::msleep(2);
    }
    return false;
  }
};

class SameFiles : public ParallelCliTest, public ::testing::WithParamInterface<SameFilesCase> {};

// Two encoders give the same files as one: byte for byte, or (where the encoder writes a random
// stream serial) the same decoded samples.
TEST_P(SameFiles, TwoEncodersWriteWhatOneWrites) {
  const SameFilesCase& c = GetParam();
  const QString cue = Image("same", AudioDisc({1.3, 0.7, 2.1, 1.0}));
  QStringList folders;
  for (const char* jobs : {"1", "2"}) {
    const QString folder = QString::fromStdString(m_dir.File(std::string("j") + jobs));
    const RunResult r = Exec(QStringList{"rip", "-d", cue, "-j", jobs, "-o", folder} << c.options);
    ASSERT_EQ(r.status, 0) << jobs << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("4 Tracks have been Ripped to ") + folder + '\n'))
        << r.out.toStdString();
    EXPECT_FALSE(r.err.contains('\x1b')) << "terminal controls in a plain log";
    folders << folder;
  }
  for (int n = 1; n <= 4; ++n) {
    const QString name = QString::fromLatin1(c.pattern).arg(n);
    const QString one = folders[0] + '/' + name, two = folders[1] + '/' + name;
    if (c.compare == Compare::Bytes) {
      const QByteArray expected = Bytes(one);
      ASSERT_GT(expected.size(), 1000) << name.toStdString();
      EXPECT_TRUE(Bytes(two) == expected) << name.toStdString();
    } else {
      const QByteArray expected = DecodedPcm(one);
      ASSERT_GT(expected.size(), 1000) << name.toStdString();
      EXPECT_TRUE(DecodedPcm(two) == expected) << name.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SameFiles,
    ::testing::Values(
        SameFilesCase{"wav", {"-f", "wav"}, "TRACK%1.WAV", Compare::Bytes},
        SameFilesCase{"ipod", {"-f", "ipod"}, "TRACK%1.mp3", Compare::Bytes},
        SameFilesCase{
            "mp3_vbr_160", {"-f", "mp3", "--vbr", "-b", "160"}, "TRACK%1.mp3", Compare::Bytes},
        SameFilesCase{"ogg_96", {"-f", "ogg", "-b", "96"}, "TRACK%1.ogg", Compare::DecodedPcm},
        SameFilesCase{"wma", {"-f", "wma", "--no-tags"}, "TRACK%1.WMA", Compare::DecodedPcm}),
    [](const auto& info) { return std::string(info.param.name); });

// The encoder of track 2 dies at once; the other tracks are written whole and the failure is
// named.
TEST_F(ParallelCliTest, AFailingEncoderFailsItsTrackAlone) {
  const QString lame = QStandardPaths::findExecutable("lame");
  ASSERT_FALSE(lame.isEmpty());
  FakeProgram("lame",
              "case \"$*\" in *TRACK2.mp3*) exit 3;; esac\nexec '" + lame.toUtf8() + "' \"$@\"\n");
  const QString cue = Image("fail", AudioDisc({1.0, 3.0, 1.5, 2.0}));
  const RunResult r = Exec({"rip", "-d", cue, "-f", "mp3", "-j", "2", "-o", m_out});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("Track 2 failed: The encoder lame ended with an error")))
      << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("3 Tracks have been Ripped to ") + m_out + '\n'))
      << r.out.toStdString();
  for (int n : {1, 3, 4}) {
    EXPECT_TRUE(r.err.contains(QStringLiteral("Track %1: ").arg(n))) << n;
    EXPECT_NEAR(Duration(CliTest::Out(QStringLiteral("TRACK%1.mp3").arg(n))),
                m_disc.tracks[n - 1].sectors / 75.0, 0.1)
        << n;
  }
}

struct InterruptCase {
  const char* name;
  const char* format;
  const char* pattern;
  bool wholeGroup;  // Ctrl-C as a terminal sends it: to the encoder processes too
  int stopped;      // tracks certainly running at the interrupt
};

class Interrupts : public ParallelCliTest, public ::testing::WithParamInterface<InterruptCase> {
 protected:
  // A file of the rip is valid: a WAV file's sizes match and its data is the start of the
  // track; an encoded file decodes. Its length in seconds, or -1.
  double ValidLength(const QString& file, int number) {
    if (!file.endsWith(".WAV")) return Duration(file);
    const QByteArray bytes = Bytes(file);
    if (bytes.size() < 44) return -1;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const uint32_t dataSize = b[40] | b[41] << 8 | b[42] << 16 | uint32_t(b[43]) << 24;
    const auto pcm = qm::test::ExpectedTrackPcm(m_disc, number - 1);
    if (dataSize != uint32_t(bytes.size() - 44) || dataSize > pcm.size()) return -1;
    if (!std::equal(b + 44, b + bytes.size(), pcm.begin())) return -1;
    return dataSize / 176400.0;
  }
};

// Ctrl-C while two tracks are encoded: every file is valid, the running tracks end shorter, the
// third track never starts unless it was already done.
TEST_P(Interrupts, CtrlCEndsEveryRunningTrackAsAValidFile) {
  const InterruptCase& c = GetParam();
  const QString cue = Image("long", AudioDisc({120, 120, 120}));
  QProcess p;
  if (c.wholeGroup) p.setChildProcessModifier([] { ::setpgid(0, 0); });
  Start(p, {"rip", "-d", cue, "-f", c.format, "-j", "2", "-o", m_out});
  auto file = [&](int n) { return CliTest::Out(QString::fromLatin1(c.pattern).arg(n)); };
  ASSERT_TRUE(WaitForFiles(p, {file(c.stopped)}));
  const pid_t pid = pid_t(p.processId());
  ::kill(c.wholeGroup ? -pid : pid, SIGINT);
  ASSERT_TRUE(p.waitForFinished(240000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
  int written = 0, stopped = 0;
  for (int n = 1; n <= 3; ++n) {
    if (!QFileInfo::exists(file(n))) continue;
    const double seconds = ValidLength(file(n), n);
    EXPECT_GT(seconds, 0) << n << err.toStdString();
    if (err.contains(QStringLiteral("Track %1 stopped").arg(n))) {
      ++stopped;
      EXPECT_LT(seconds, 119.9) << n;
    } else if (err.contains(QStringLiteral("Track %1: ").arg(n))) {
      ++written;
      EXPECT_NEAR(seconds, 120, 0.1) << n;
    } else {
      ADD_FAILURE() << "track " << n << " has a file but no line: " << err.toStdString();
    }
  }
  EXPECT_GE(stopped, c.stopped) << err.toStdString();
  EXPECT_TRUE(
      QString::fromUtf8(p.readAllStandardOutput())
          .endsWith(QStringLiteral("%1 Tracks have been Ripped to ").arg(written) + m_out + '\n'));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupts,
                         ::testing::Values(InterruptCase{"wav", "wav", "TRACK%1.WAV", false, 1},
                                           InterruptCase{"mp3", "mp3", "TRACK%1.mp3", false, 2},
                                           InterruptCase{"mp3_terminal_group", "mp3", "TRACK%1.mp3",
                                                         true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// An encoder slower than the drive: the reader waits at the bound, and the most PCM ever waiting
// (the figure the ripper reports) stays within it.
TEST_F(ParallelCliTest, ASlowEncoderMakesTheReaderWaitAtTheBound) {
  FakeProgram("lame",
              "while :; do n=$(head -c 65536 | wc -c); [ \"$n\" -eq 0 ] && break; sleep 0.02; "
              "done\necho encoded > \"$4\"\n");
  const QString cue = Image("slow", AudioDisc({12.0, 12.0, 12.0}));  // 6.3 MB of PCM
  const RunResult r =
      Exec({"rip", "-d", cue, "-f", "mp3", "-j", "2", "--buffer", "1", "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QRegularExpressionMatch peak =
      QRegularExpression("at most ([0-9.]+) MB of PCM waited").match(r.err);
  ASSERT_TRUE(peak.hasMatch()) << r.err.toStdString();
  const double megabytes = peak.captured(1).toDouble();
  EXPECT_LE(megabytes, 1.0);
  EXPECT_GE(megabytes, 0.7) << "the reader never ran ahead to the bound";
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(QFileInfo::exists(CliTest::Out(QStringLiteral("TRACK%1.mp3").arg(n)))) << n;
}

TEST_F(ParallelCliTest, JobsAndBufferOutsideTheirRangesAreUsageErrors) {
  const QString cue = Image("usage", AudioDisc({0.5}));
  for (const QStringList& extra :
       {QStringList{"-j", "0"}, QStringList{"-j", "x"}, QStringList{"--buffer", "0"}}) {
    EXPECT_EQ(Exec(QStringList{"rip", "-d", cue, "-f", "wav", "-o", m_out} << extra).status, 2)
        << extra.join(' ').toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(m_out));
}

}  // namespace
