// quillmere-rip's MP3 and OGG tracks when their encoder fails or the disk fills, one track at a
// time and with two encoders: the track fails with its cause, an older file of the same name stays
// as it was, nothing is left under a hidden name, a link at the track's name is replaced and
// never written through, and a stopped track keeps a file only when it holds audio.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <tuple>

#include "clitest.h"
#include "waiting.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::ProbeMedia;
using qm::test::RunResult;

const QByteArray kOlderRip = "an older rip of this track, from another disc";

struct EncoderFormat {
  const char* format;
  const char* program;
  const char* extension;
  // The real encoder's arguments for raw CD audio on standard input, before the output file.
  const char* rawArguments;
  friend void PrintTo(const EncoderFormat& f, std::ostream* out) { *out << f.format; }
};

const EncoderFormat kFormats[] = {
    {"mp3", "lame", "mp3", "-r -s 44.1 --bitwidth 16 --silent -"},
    {"ogg", "oggenc", "ogg", "-Q -r - -o"},
};

class EncoderFaultTest : public CliTest {
 protected:
  QString Track(const EncoderFormat& f, int n = 1) const {
    return Out(QStringLiteral("TRACK%1.%2").arg(n).arg(QLatin1String(f.extension)));
  }
  // A shell script first on PATH under the encoder's name; $out is its last argument, the file
  // it is to write.
  void FakeEncoder(const char* program, const QByteArray& body) {
    const QString bin = QString::fromStdString(m_dir.File("fakebin"));
    QDir().mkpath(bin);
    QFile file(bin + '/' + QLatin1String(program));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nfor a; do out=$a; done\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert("PATH", bin + ':' + m_env.value("PATH"));
  }
  QString RealEncoder(const EncoderFormat& f) const {
    const QString path = QStandardPaths::findExecutable(QLatin1String(f.program));
    EXPECT_FALSE(path.isEmpty()) << f.program;
    return path;
  }
  void WriteOlder(const QString& path) {
    QDir().mkpath(m_out);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kOlderRip);
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // What the rip left under hidden names in the folder.
  QStringList HiddenFiles() const {
    return QDir(m_out).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System);
  }
  QStringList ErrorLogLines() const {
    const QByteArray log = Bytes(QString::fromStdString(m_dir.File("state/Quillmere Errors.log")));
    return QString::fromUtf8(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  // The size of track 1's file from the real encoder without tags, from a rip into a scratch
  // folder.
  qint64 UntaggedSize(const QString& cue, const EncoderFormat& f) {
    const QString scratch = QString::fromStdString(m_dir.File("untagged"));
    const RunResult r =
        Exec({"rip", "-d", cue, "-t", "1", "-f", f.format, "--no-tags", "-o", scratch});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return QFileInfo(scratch + "/TRACK1." + QLatin1String(f.extension)).size();
  }
};

// --- Failures: a table of faults x formats x one or two encoders ----------------------------

enum class Fault {
  Killed,                 // the encoder dies by SIGTERM after writing some bytes
  ExitOneAfterFewBytes,   // writes 7 bytes and exits 1
  WritesNothing,          // takes the audio, exits 0, writes no byte
  WritesGarbage,          // takes the audio, exits 0, writes bytes that are no audio file
  DiskFullWhileEncoding,  // the real encoder; the file-size limit hits before its last bytes
  DiskFullWhileTagging,   // the real encoder's file fits, the tags do not
};

struct FaultCase {
  const char* name;
  Fault fault;
  const char* script;  // the fake encoder, if any
  const char* cause;   // in the failure's line; %1 is the program
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

const FaultCase kFaults[] = {
    {"Killed", Fault::Killed, "head -c 100000 > \"$out\"\nkill -TERM $$\n",
     "%1 was ended by signal 15"},
    {"ExitOneAfterFewBytes", Fault::ExitOneAfterFewBytes, "printf 'ID3abcd' > \"$out\"\nexit 1\n",
     "%1 exited with status 1"},
    {"WritesNothing", Fault::WritesNothing, "cat >/dev/null\n", "was not kept: it is empty"},
    {"WritesGarbage", Fault::WritesGarbage,
     "cat >/dev/null\nhead -c 5000 /dev/urandom > \"$out\"\n", "was not kept"},
    {"DiskFullWhileEncoding", Fault::DiskFullWhileEncoding, nullptr, "was not kept"},
    {"DiskFullWhileTagging", Fault::DiskFullWhileTagging, nullptr,
     "was not kept: writing its tags cut it"},
};

using FaultParam = std::tuple<FaultCase, EncoderFormat, int>;

class EncoderFaults : public EncoderFaultTest, public ::testing::WithParamInterface<FaultParam> {};

TEST_P(EncoderFaults, FailTheTrackWithTheCauseAndKeepTheOlderFile) {
  const auto& [fault, f, jobs] = GetParam();
  qm::test::FixtureDisc disc = AudioDisc({2.0, 1.0});
  disc.title = "Album";
  disc.performer = "Artist";
  disc.tracks[0].title = "A title long enough to need room in the file's tags";
  const QString cue = Image("fault", disc);
  rlim_t limit = RLIM_INFINITY;
  if (fault.fault == Fault::DiskFullWhileEncoding || fault.fault == Fault::DiskFullWhileTagging) {
    const qint64 size = UntaggedSize(cue, f);
    ASSERT_GT(size, 1000);
    limit = rlim_t(fault.fault == Fault::DiskFullWhileEncoding ? size - 50 : size + 5);
  } else {
    FakeEncoder(f.program, fault.script);
  }
  WriteOlder(Track(f));
  const RunResult r =
      Exec({"rip", "-d", cue, "-t", "1", "-f", f.format, "-j", QString::number(jobs), "-o", m_out},
           [limit] {
             const rlimit fsize{limit, limit};
             ::setrlimit(RLIMIT_FSIZE, &fsize);
           });
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  const QString cause = QString::fromLatin1(fault.cause).arg(QLatin1String(f.program));
  EXPECT_TRUE(r.err.contains(QStringLiteral("Track 1 failed: "))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(cause)) << cause.toStdString() << "\n" << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("(Couldn't create the file)"))) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("0 Tracks have been Ripped to ") + m_out + '\n'))
      << r.out.toStdString();
  EXPECT_EQ(Bytes(Track(f)), kOlderRip);
  EXPECT_EQ(HiddenFiles(), QStringList());
  // The error log keeps the engine's code and its text.
  const QStringList log = ErrorLogLines();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.last().endsWith(
      QStringLiteral("Couldn't create the file 33 occured when Vellox tried to play/convert: 0")))
      << log.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, EncoderFaults,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kFormats), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<FaultParam>& info) {
                           return std::string(std::get<0>(info.param).name) + '_' +
                                  std::get<1>(info.param).format + "_j" +
                                  std::to_string(std::get<2>(info.param));
                         });

// --- Files that succeed, stop or die: formats x one or two encoders -------------------------

using FormatParam = std::tuple<EncoderFormat, int>;

// How long an encoder may take to start writing.
constexpr std::chrono::seconds kStartLimit{60};

class EncoderFiles : public EncoderFaultTest, public ::testing::WithParamInterface<FormatParam> {
 protected:
  QString Jobs() const { return QString::number(std::get<1>(GetParam())); }
  const EncoderFormat& Format() const { return std::get<0>(GetParam()); }
};

// A link at the track's name is replaced by the new file; the file it points to is not touched.
TEST_P(EncoderFiles, ALinkAtTheTracksNameIsReplacedNotWrittenThrough) {
  const EncoderFormat& f = Format();
  const QString cue = Image("link", AudioDisc({1.0}));
  const QString elsewhere = QString::fromStdString(m_dir.File("elsewhere"));
  QDir().mkpath(elsewhere);
  QDir().mkpath(m_out);
  const QString notes = elsewhere + "/notes.txt";
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kOlderRip);
  }
  ASSERT_TRUE(QFile::link(notes, Track(f)));
  const RunResult r = Exec({"rip", "-d", cue, "-f", f.format, "-j", Jobs(), "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Bytes(notes), kOlderRip);
  EXPECT_FALSE(QFileInfo(Track(f)).isSymLink());
  EXPECT_NEAR(ProbeMedia(Track(f)).duration, 1.0, 0.1);
}

// Interrupted while the encoder has written no audio (it writes what lame or oggenc write for an
// input of no samples: lame's Info frame and its padding, an Ogg stream's headers): no file is
// kept, and the track is reported as stopped and not written.
TEST_P(EncoderFiles, AnInterruptedTrackWithoutAudioIsRemovedAndReportedNotWritten) {
  const EncoderFormat& f = Format();
  const QString takingInput = QString::fromStdString(m_dir.File("taking-input"));
  // Takes its input slowly (saying so once it has some), and once it ends, encodes nothing.
  FakeEncoder(f.program,
              "while :; do n=$(head -c 65536 | wc -c); [ \"$n\" -eq 0 ] && break; "
              "echo $$ > '" +
                  takingInput.toUtf8() + "'; sleep 0.05; done\nexec '" + RealEncoder(f).toUtf8() +
                  "' " + f.rawArguments + " \"$out\" </dev/null\n");
  const QString cue = Image("stopped", AudioDisc({60.0}));
  QProcess p;
  Start(p, {"rip", "-d", cue, "-f", f.format, "-j", Jobs(), "-o", m_out});
  ASSERT_TRUE(qm::test::WaitUntil([&] { return QFileInfo::exists(takingInput); }, kStartLimit));
  ASSERT_FALSE(p.waitForFinished(0)) << p.readAllStandardError().toStdString();
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("Track 1 stopped: ") + Track(f) + " was not written"))
      << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Track(f)));
  EXPECT_EQ(HiddenFiles(), QStringList());
  const QString log = QString::fromUtf8(Bytes(Out("Quillmere rip.log")));
  EXPECT_TRUE(log.contains(QStringLiteral("stopped, not written"))) << log.toStdString();
}

// A rip killed outright leaves the older file of a track as it was: the encoder's unfinished
// file has a hidden name.
TEST_P(EncoderFiles, AKilledRipLeavesTheOlderFileWhole) {
  const EncoderFormat& f = Format();
  const QString cue = Image("killed", AudioDisc({90.0}));
  WriteOlder(Track(f));
  QProcess p;
  Start(p, {"rip", "-d", cue, "-f", f.format, "-j", Jobs(), "-o", m_out});
  // Waits until the encoder has written part of its file, under whatever name.
  auto started = [&] {
    for (const QString& name : QDir(m_out).entryList(QDir::Files | QDir::Hidden))
      if (QFileInfo(m_out + '/' + name).size() > 4096) return true;
    return false;
  };
  ASSERT_TRUE(qm::test::WaitUntil(started, kStartLimit));
  ASSERT_FALSE(p.waitForFinished(0)) << p.readAllStandardError().toStdString();
  ::kill(pid_t(p.processId()), SIGKILL);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(Bytes(Track(f)), kOlderRip);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderFiles,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<FormatParam>& info) {
                           return std::string(std::get<0>(info.param).format) + "_j" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
