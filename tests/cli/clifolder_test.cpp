// What quillmere-rip does to its output folder besides the tracks: one rip at a time (a lock in
// the folder), the temporary files of dead rips removed, and the rip log and cue sheet written
// as whole files or reported as not written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <functional>

#include "clitest.h"
#include "discfixture.h"
#include "waiting.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::ProbeMedia;
using qm::test::RunResult;

const QByteArray kOlder = "the log of an earlier rip\n";

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dates a file an hour back: left by a rip long gone.
void MakeOld(const QString& path) {
  const time_t old = time(nullptr) - 3600;
  const utimbuf times{old, old};
  ASSERT_EQ(::utime(path.toUtf8().constData(), &times), 0) << path.toStdString();
}

QStringList PartFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden);
}

class CliFolder : public CliTest {
 protected:
  // A lame that waits for the file `gate` to appear before it starts encoding, so that its rip
  // holds the folder as long as the test wants.
  void GatedLame(const QString& gate) {
    const QString real = QStandardPaths::findExecutable(QStringLiteral("lame"));
    ASSERT_FALSE(real.isEmpty()) << "lame is needed";
    const QString bin = QString::fromStdString(m_dir.File("gatedbin"));
    QDir().mkpath(bin);
    QFile lame(bin + "/lame");
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    lame.write("#!/bin/sh\nwhile [ ! -e '" + gate.toUtf8() + "' ]; do sleep 0.05; done\nexec '" +
               real.toUtf8() + "' \"$@\"\n");
    lame.setPermissions(lame.permissions() | QFile::ExeOwner);
    m_env.insert("PATH", bin + ':' + m_env.value("PATH"));
  }
};

// The first rip holds the folder while its encoder waits; a second rip with --no-wait gives up
// with status 2 and writes nothing; without it, it says that it waits, and rips once the first
// has ended.
TEST_F(CliFolder, ASecondRipIntoAFolderInUseWaitsOrWithNoWaitExitsTwo) {
  const QString gate = QString::fromStdString(m_dir.File("go"));
  GatedLame(gate);
  // More audio than the encoder's pipe holds: while the gate is shut the first rip keeps reading
  // (an encoder may pause that long), not waiting for its encoder to finish.
  const QString first = Image("first", AudioDisc({12.0}));
  const QString second = Image("second", AudioDisc({0.5, 0.5}));
  QProcess one;
  Start(one, {"rip", "-d", first, "-f", "mp3", "-j", "1", "-o", m_out});
  ASSERT_TRUE(qm::test::WaitUntil([&] { return QFileInfo::exists(Out(".quillmere-rip.lock")); }))
      << "the first rip took no lock";

  const RunResult refused = Exec({"rip", "-d", second, "-f", "wav", "--no-wait", "-o", m_out});
  EXPECT_EQ(refused.status, 2) << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains(QStringLiteral("another rip is writing into ") + m_out))
      << refused.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Out("TRACK1.WAV")));

  QProcess waiting;
  Start(waiting, {"rip", "-d", second, "-f", "wav", "-o", m_out});
  QString said;
  ASSERT_TRUE(qm::test::WaitUntil([&] {
    waiting.waitForReadyRead(10);
    said += QString::fromUtf8(waiting.readAllStandardError());
    return said.contains(QStringLiteral("waiting for it"));
  })) << said.toStdString();
  EXPECT_EQ(waiting.state(), QProcess::Running);
  EXPECT_FALSE(QFileInfo::exists(Out("TRACK1.WAV")));

  WriteFile(gate, "");
  ASSERT_TRUE(one.waitForFinished(60000));
  EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
  ASSERT_TRUE(waiting.waitForFinished(60000));
  EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
  EXPECT_TRUE(ProbeMedia(Out("TRACK1.mp3")).duration > 0);
  for (int n : {1, 2})
    EXPECT_TRUE(WaveData(Out(QStringLiteral("TRACK%1.WAV").arg(n))) ==
                qm::test::ExpectedTrackPcm(m_disc, n - 1))
        << n;
  EXPECT_FALSE(QFileInfo::exists(Out(".quillmere-rip.lock")));  // let go, and gone
}

// The temporary files a killed rip left are removed by the next rip into the folder: those in the
// folder itself, and those of the rip's own file names in its sub-folders. Other files stay.
TEST_F(CliFolder, TheNextRipRemovesTheTemporaryFilesOfADeadRip) {
  const QString sub = Out("Unknown Album");
  QDir().mkpath(sub);
  const QStringList stale = {Out(".TRACK7.mp3.part-3k9x"), Out(".Quillmere rip.log.part-a1"),
                             sub + "/.01.WAV.part-zz"};
  const QStringList kept = {Out(".notes"), Out("TRACK7.mp3.part-3k9x"), sub + "/.09.WAV.part-zz",
                            sub + "/.01.WAV"};
  for (const QString& file : stale + kept) {
    WriteFile(file, "left behind");
    MakeOld(file);
  }
  const RunResult r = Exec({"rip", "-d", Image("parts", AudioDisc({0.5})), "-f", "wav", "--name",
                            "{album}/{nn}", "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  for (const QString& file : stale) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  for (const QString& file : kept) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(WaveData(sub + "/01.WAV") == qm::test::ExpectedTrackPcm(m_disc, 0));
}

// A rip log or cue sheet that cannot be written is said on standard error, makes the exit status
// 1, is not named as written (not by "Rip log:", not by --json), and leaves an older file as it
// was and no temporary file.
struct ProofFileCase {
  const char* name;
  bool logIsFolder;  // a folder stands at the log's name; else a file-size limit the log outgrows
  friend void PrintTo(const ProofFileCase& row, std::ostream* out) { *out << row.name; }
};

class CliProofFiles : public CliTest, public ::testing::WithParamInterface<ProofFileCase> {};

TEST_P(CliProofFiles, ANotWrittenLogIsReportedAndFailsTheRun) {
  QDir().mkpath(m_out);
  const QString log = Out("Quillmere rip.log");
  qm::test::FixtureDisc disc = AudioDisc(std::vector<double>(30, 1.0));
  for (qm::test::FixtureTrack& track : disc.tracks) track.sectors = 2;
  std::function<void()> limit;
  if (GetParam().logIsFolder) {
    QDir().mkpath(log);
  } else {
    WriteFile(log, kOlder);
    // Each track's file (two sectors, 4,748 bytes) fits; the log of thirty tracks does not.
    limit = [] {
      const rlimit bytes{5000, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &bytes);
    };
  }
  const RunResult r = Exec(
      {"rip", "-d", Image("proof", disc), "-f", "wav", "-j", "1", "--json", "-o", m_out}, limit);
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("rip log not written: ") + log)) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("Rip log:"))) << r.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
  ASSERT_FALSE(report.isEmpty()) << r.out.toStdString();
  EXPECT_TRUE(report["log"].isNull());
  EXPECT_EQ(report["tracks"].toArray().size(), 30);
  if (GetParam().logIsFolder)
    EXPECT_TRUE(QFileInfo(log).isDir());
  else
    EXPECT_EQ(ReadFile(log), kOlder);
  EXPECT_EQ(PartFiles(m_out), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Failures, CliProofFiles,
                         ::testing::Values(ProofFileCase{"FolderAtTheLogsName", true},
                                           ProofFileCase{"FullDisk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A WMA file that cannot be created (the folder lies under a plain file) is the encoder's failure
// to open its output, with the engine's code for it, one track at a time and several at once.
class CliWmaOutput : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliWmaOutput, AFileThatCannotBeCreatedIsTheOutputFileError) {
  WriteFile(QString::fromStdString(m_dir.File("plain")), "a file, not a folder");
  m_out = QString::fromStdString(m_dir.File("plain/sub"));
  const RunResult r = Exec({"rip", "-d", Image("wma", AudioDisc({0.5, 0.5})), "-f", "wma", "-j",
                            GetParam(), "-o", m_out});
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("An error occured while opening output file.")))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("(Couldn't create the file 33)")))
      << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("Error in routine"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Track 2 failed"))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jobs, CliWmaOutput, ::testing::Values("1", "2"),
                         [](const auto& info) { return std::string("Jobs") + info.param; });

}  // namespace
