// quillmere-rip with several encoders at once (-j): the same files as one track at a time, a
// failing encoder kept to its track, Ctrl-C during parallel encodes, and the read-ahead bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "clitest.h"
#include "trackchecksums.h"
#include "waiting.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::ProbeMedia;
using qm::test::RunResult;

enum class Compare { Bytes, DecodedPcm };

struct SameFilesCase {
  const char* name;
  QStringList options;
  const char* extension;  // of the files, as written
  Compare compare;
};

void PrintTo(const SameFilesCase& c, std::ostream* os) {
  *os << c.name;
}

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
  // Puts a lame first on PATH that hands its input on to the real lame 64 KB at a time, with a
  // pause between, so that an encoder is slower than the reader and still writes a file of audio.
  void SlowLame(const char* pause) {
    const QString lame = QStandardPaths::findExecutable("lame");
    ASSERT_FALSE(lame.isEmpty());
    FakeProgram("lame",
                "{ while :; do n=$(head -c 65536 | tee /dev/fd/3 | wc -c); [ \"$n\" -eq 0 ] && "
                "break; sleep " +
                    QByteArray(pause) + "; done; } 3>&1 >/dev/null | '" + lame.toUtf8() +
                    "' --silent - \"$4\"\n");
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
  // Whether a file of the rip has some bytes: under its name, or still under the hidden name it
  // is written under (".<name>.part-<random>").
  static bool HasBytes(const QString& file) {
    if (QFileInfo(file).size() > 4096) return true;
    const QFileInfo info(file);
    const QFileInfoList parts =
        QDir(info.path())
            .entryInfoList({'.' + info.fileName() + ".part-*"}, QDir::Files | QDir::Hidden);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QFileInfo& part) { return part.size() > 4096; });
  }
  // Waits until every file exists and has some bytes, while the process runs.
  static bool WaitForFiles(QProcess& p, const QStringList& files) {
    return qm::test::WaitUntil(
               [&] {
                 return p.state() != QProcess::Running ||
                        std::all_of(files.begin(), files.end(), HasBytes);
               },
               std::chrono::minutes(2)) &&
           p.state() == QProcess::Running;
  }
};

class SameFiles : public ParallelCliTest, public ::testing::WithParamInterface<SameFilesCase> {
 protected:
  // The files below a folder, by their path within it.
  static QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
  }
  // The rip log without its date, which is the only line two rips of one disc may differ in, and
  // the log's checksum, which covers the date.
  static QString LogWithoutDate(const QString& folder) {
    QStringList lines = QString::fromUtf8(Bytes(folder + "/Quillmere rip.log")).split('\n');
    lines.removeIf([](const QString& line) {
      return line.startsWith("Date:") || line.startsWith("Log checksum:");
    });
    return lines.join('\n');
  }
};

// Two encoders write what one writes: the same names from a template (a sub-folder of the album,
// the titles of the CD-TEXT), the same files with the same tags, byte for byte (or, where the
// encoder draws a random stream serial, the same decoded samples), and the same proof: rip log,
// cue sheet and JSON report with each track's checksums.
TEST_P(SameFiles, TwoEncodersWriteAndProveWhatOneDoes) {
  const SameFilesCase& c = GetParam();
  qm::test::FixtureDisc disc = AudioDisc({1.3, 0.7, 2.1, 1.0});
  disc.title = "Études";
  disc.performer = "Zoë Quartet";
  disc.tracks[0].title = "Ça";
  disc.tracks[2].title = "Ωmega";
  disc.tracks[2].performer = "Guest";
  const QString cue = Image("same", disc);
  QStringList folders;
  QList<QJsonObject> reports;
  for (const char* jobs : {"1", "2"}) {
    const QString folder = QString::fromStdString(m_dir.File(std::string("j") + jobs));
    const RunResult r = Exec(QStringList{"rip", "-d", cue, "-j", jobs, "-o", folder, "--json",
                                         "--name", "{album}/{nn} {title}"}
                             << c.options);
    ASSERT_EQ(r.status, 0) << jobs << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("4 Tracks have been Ripped to ") + folder + '\n'))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains('\x1b')) << "terminal controls in a plain log";
    EXPECT_EQ(r.err.contains(QStringLiteral("with 2 encoders")), jobs == std::string("2"))
        << r.err.toStdString();
    QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    ASSERT_EQ(report["tracks"].toArray().size(), 4) << r.out.toStdString();
    EXPECT_EQ(report["log"].toString(), folder + "/Quillmere rip.log");
    report.remove("log");
    reports << report;
    folders << folder;
  }
  EXPECT_EQ(reports[0], reports[1]);
  const QStringList files = FilesBelow(folders[0]);
  ASSERT_EQ(files.size(), 6) << files.join(' ').toStdString();
  EXPECT_EQ(FilesBelow(folders[1]), files);
  EXPECT_TRUE(files.contains(QStringLiteral("Études/03 Ωmega.") + c.extension))
      << files.join(' ').toStdString();
  for (const QString& name : files) {
    const QString one = folders[0] + '/' + name, two = folders[1] + '/' + name;
    if (name == "Quillmere rip.log") {
      EXPECT_EQ(LogWithoutDate(folders[1]), LogWithoutDate(folders[0]));
    } else if (c.compare == Compare::Bytes || name.endsWith(".cue")) {
      const QByteArray expected = Bytes(one);
      ASSERT_GT(expected.size(), 400) << name.toStdString();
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
        SameFilesCase{"wav", {"-f", "wav"}, "WAV", Compare::Bytes},
        SameFilesCase{"ipod", {"-f", "ipod"}, "mp3", Compare::Bytes},
        SameFilesCase{"mp3_vbr_160", {"-f", "mp3", "--vbr", "-b", "160"}, "mp3", Compare::Bytes},
        SameFilesCase{"ogg_96", {"-f", "ogg", "-b", "96"}, "ogg", Compare::DecodedPcm},
        SameFilesCase{"wma", {"-f", "wma"}, "WMA", Compare::DecodedPcm},
        SameFilesCase{"flac_8", {"-f", "flac", "--flac-level", "8"}, "flac", Compare::Bytes},
        SameFilesCase{"opus_96", {"-f", "opus", "-b", "96"}, "opus", Compare::Bytes}),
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
    EXPECT_NEAR(ProbeMedia(CliTest::Out(QStringLiteral("TRACK%1.mp3").arg(n))).duration,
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

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.name;
}

class Interrupts : public ParallelCliTest, public ::testing::WithParamInterface<InterruptCase> {
 protected:
  // A file of the rip is valid: a WAV file's sizes match and its data is the start of the
  // track; an encoded file decodes. Its length in seconds, or -1.
  double ValidLength(const QString& file, int number) {
    if (!file.endsWith(".WAV")) return ProbeMedia(file).duration;
    const QByteArray bytes = Bytes(file);
    if (bytes.size() < 44) return -1;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const uint32_t dataSize = b[40] | b[41] << 8 | b[42] << 16 | uint32_t(b[43]) << 24;
    const auto pcm = qm::test::ExpectedTrackPcm(m_disc, number - 1);
    if (dataSize != uint32_t(bytes.size() - 44) || dataSize > pcm.size()) return -1;
    if (!std::equal(b + 44, b + bytes.size(), pcm.begin())) return -1;
    return dataSize / 176400.0;
  }
  // The CRC32 the rip log gives track `number`.
  QString LoggedCrc(int number) {
    const QString log = QString::fromUtf8(Bytes(CliTest::Out("Quillmere rip.log")));
    const QRegularExpression crc(
        QStringLiteral("\\nTrack %1\\n(?:  .*\\n)*?  CRC32: +([0-9A-F]{8})\\n")
            .arg(number, 2, 10, QLatin1Char('0')));
    return crc.match(log).captured(1);
  }
};

// Ctrl-C while two tracks are encoded: every file is valid, the running tracks end shorter, the
// third track never starts unless it was already done.
TEST_P(Interrupts, CtrlCEndsEveryRunningTrackAsAValidFile) {
  const InterruptCase& c = GetParam();
  // The second track starts once the first is read; the first's encoder must still be busy when
  // the interrupt comes, however slowly a loaded machine reads.
  if (c.stopped == 2) SlowLame("0.05");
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
    // Valid (ValidLength is -1 otherwise); a track the interrupt reached just after it was
    // opened holds no audio yet, which is still a valid file.
    const double seconds = ValidLength(file(n), n);
    EXPECT_GE(seconds, 0) << n << err.toStdString();
    if (file(n).endsWith(".WAV")) {
      // The log proves what the file holds, however far the reader had read ahead.
      const QByteArray bytes = Bytes(file(n));
      const uint32_t crc = qm::verify::Crc32(bytes.constData() + 44, size_t(bytes.size() - 44));
      EXPECT_EQ(LoggedCrc(n), QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper())
          << n;
    }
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
  SlowLame("0.02");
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
