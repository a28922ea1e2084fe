// What a failed or stopped track leaves behind in the window's ripping job: never a damaged file
// under the track's name, never a lost older file, never an overwritten file of the disc image,
// never a count of a file that was not written, and never an encoder left running.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <csignal>

#include "bass.h"
#include "extraction.h"
#include "frmripp.h"
#include "ripfixture.h"
#include "wmarates.h"

namespace qm::ripping::test {
namespace {

using qm::test::AudioDisc;

const QByteArray kOlderRip = "an older rip of this track";

QByteArray FileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text, bool executable = false) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

class OutputSafety : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    LoadDisc(AudioDisc({3.0, 0.5}));
    // The highest rate, so the two tracks' sizes are far apart.
    LoadWMAEncoderRates(*m_format);
    m_c.cmbWMAEncodingBitrate->setCurrentIndex(m_c.cmbWMAEncodingBitrate->count() - 1);
    QDir().mkpath(m_out);
  }
  void TearDown() override {
    if (m_pathChanged) qputenv("PATH", m_oldPath);
    RipJobFixture::TearDown();
  }
  // Puts a shell script named `program` first on PATH.
  void FakeEncoder(const char* program, const QByteArray& script) {
    const QString bin = QString::fromStdString(m_dir.File("fakebin"));
    QDir().mkpath(bin);
    WriteText(bin + '/' + program, "#!/bin/sh\n" + script, true);
    m_oldPath = qgetenv("PATH");
    m_pathChanged = true;
    qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);
  }
  QByteArray m_oldPath;
  bool m_pathChanged = false;
};

struct FullDiskCase {
  const char* name;
  int mode;
  const char* file;
  friend void PrintTo(const FullDiskCase& row, std::ostream* out) { *out << row.name; }
};

class FullDisk : public OutputSafety, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, LeavesTheOlderFileAndNoPartAndCountsNothing) {
  WriteText(Out(GetParam().file), kOlderRip);
  SelectMode(GetParam().mode);
  CheckRows({1});
  {
    FileSizeLimit limit(3000);
    RunJob();
  }
  EXPECT_EQ(LastBox(), CompletionFor(0));
  ASSERT_GE(m_dialogs.boxes.size(), 2u);  // the failure, then the completion
  EXPECT_EQ(FileText(Out(GetParam().file)), kOlderRip);
  EXPECT_EQ(LeftoverTempFiles(m_out), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk,
                         ::testing::Values(FullDiskCase{"Wav", 1, "TRACK1.WAV"},
                                           FullDiskCase{"Wma", 2, "TRACK1.WMA"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputSafety, AFailedTrackIsNamedAndTheNextOneIsStillWritten) {
  SelectMode(2);
  CheckRows({1, 2});
  const int bytesPerSecond = m_c.cmbWMAEncodingBitrate->currentData().toInt() / 8;
  ASSERT_GT(bytesPerSecond, 4000);
  {
    // Track 1 (3 s) outgrows the limit; track 2 (0.5 s, with its header) fits.
    FileSizeLimit limit(rlim_t(bytesPerSecond * 7 / 4 + 4000));
    RunJob();
  }
  EXPECT_FALSE(QFile::exists(Out("TRACK1.WMA")));
  EXPECT_NEAR(ProbeMedia(Out("TRACK2.WMA")).duration, Seconds(1), 0.1);
  EXPECT_EQ(LastBox(), CompletionFor(1));
  EXPECT_EQ(LeftoverTempFiles(m_out), QStringList());
}

struct SilentEncoderCase {
  const char* name;
  QByteArray script;  // lame's arguments: -b 128 - <outfile>
  bool olderFile;
  friend void PrintTo(const SilentEncoderCase& row, std::ostream* out) { *out << row.name; }
};

class SilentEncoder : public OutputSafety,
                      public ::testing::WithParamInterface<SilentEncoderCase> {};

TEST_P(SilentEncoder, ExitingZeroWithoutAudioIsAFailure) {
  if (GetParam().olderFile) WriteText(Out("TRACK1.mp3"), kOlderRip);
  FakeEncoder("lame", GetParam().script);
  SelectMode(0);
  CheckRows({1});
  RunJob();
  EXPECT_EQ(LastBox(), CompletionFor(0));
  const QStringList log = ErrorLogLines();
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].endsWith(
      QStringLiteral(" %1 occured when Vellox tried to play/convert: 0").arg(BASS_ERROR_CREATE)))
      << log[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, SilentEncoder,
    ::testing::Values(SilentEncoderCase{"NoFile", "cat >/dev/null\n", false},
                      SilentEncoderCase{"EmptyFile", "cat >/dev/null\n: > \"$4\"\n", false},
                      SilentEncoderCase{"OlderFileUntouched", "cat >/dev/null\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SourceCase {
  const char* name;
  bool hardLinkElsewhere;  // the output folder holds a second name of the image's file
  friend void PrintTo(const SourceCase& row, std::ostream* out) { *out << row.name; }
};

class ImageSource : public OutputSafety, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ImageSource, AFileOfTheImageIsNeverWrittenOnto) {
  const std::string folder = m_dir.File("image");
  QDir().mkpath(QString::fromStdString(folder));
  qm::test::FixtureDisc disc = AudioDisc({0.5, 0.4});
  disc.layout = qm::test::FixtureLayout::WavePerTrack;
  qm::test::FixtureImage image = qm::test::WriteFixture(folder, "own", disc);
  qm::test::NameWaveFilesLikeTracks(image);
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  ASSERT_NE(drive, DWORD(-1));
  m_state.CurrentDrive = int32_t(drive);
  m_out = QString::fromStdString(folder);
  if (GetParam().hardLinkElsewhere) {
    m_out = QString::fromStdString(m_dir.File("linked"));
    QDir().mkpath(m_out);
    ASSERT_EQ(::link(image.dataFiles[0].c_str(), Out("TRACK1.WAV").toUtf8().constData()), 0);
  }
  m_c.txtExtractPath->setText(m_out);
  std::vector<std::vector<uint8_t>> before;
  for (const std::string& file : image.dataFiles) before.push_back(qm::test::ReadFileBytes(file));
  SelectMode(1);
  CheckRows({1});
  RunJob();
  for (size_t i = 0; i < image.dataFiles.size(); ++i)
    EXPECT_TRUE(qm::test::ReadFileBytes(image.dataFiles[i]) == before[i]) << image.dataFiles[i];
  ASSERT_GE(m_dialogs.boxes.size(), 2u);
  EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QString::fromStdString(image.dataFiles[0])))
      << m_dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(LastBox(), CompletionFor(0));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImageSource,
                         ::testing::Values(SourceCase{"SameFolder", false},
                                           SourceCase{"HardLinkElsewhere", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stop is served, and the job ends with its encoder, within 2 s of the stop even when the
// encoder takes no input, takes it slowly or has crashed: the window does not wait for the
// encoder's stall limit (30 s).
struct StuckEncoderCase {
  const char* name;
  const char* body;  // of the fake lame, after it has noted its process id
  bool fails;        // the track fails by itself (the encoder is gone), else it is stopped
  friend void PrintTo(const StuckEncoderCase& row, std::ostream* out) { *out << row.name; }
};

class StuckEncoder : public OutputSafety, public ::testing::WithParamInterface<StuckEncoderCase> {};

TEST_P(StuckEncoder, StopEndsTheJobAndTheEncoderWithinTwoSeconds) {
  const QString pidFile = QString::fromStdString(m_dir.File("encoder.pid"));
  FakeEncoder("lame", "echo $$ > '" + pidFile.toUtf8() + ".new'; mv '" + pidFile.toUtf8() +
                          ".new' '" + pidFile.toUtf8() + "'\n" + GetParam().body);
  LoadDisc(AudioDisc({12.0}));  // more than the encoder's input pipe holds
  SelectMode(0);
  CheckRows({1});
  QElapsedTimer sinceStop;
  bool clicked = false;
  RunJob([&] {
    // Once the encoder runs, the job's writes to it wait: the stop comes then.
    if (clicked || EncoderStarts() == 0 || !QFile::exists(pidFile)) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<frmRipp*>(w); d && d->isVisible()) {
        clicked = true;
        sinceStop.start();
        d->cmdStop->click();
      }
    }
  });
  ASSERT_TRUE(clicked || GetParam().fails);
  if (clicked) {
    EXPECT_LT(sinceStop.elapsed(), 2000);
  }
  EXPECT_EQ(LastBox(), CompletionFor(0));
  // Stopped, not failed, unless the encoder was gone before the stop.
  if (!GetParam().fails) {
    EXPECT_TRUE(ErrorLogLines().isEmpty());
  }
  bool ok = false;
  const int pid = FileText(pidFile).trimmed().toInt(&ok);
  ASSERT_TRUE(ok);
  errno = 0;
  EXPECT_NE(::kill(pid_t(pid), 0), 0);
  EXPECT_EQ(errno, ESRCH);  // ended and reaped
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, StuckEncoder,
    ::testing::Values(StuckEncoderCase{"NeverReads", "exec sleep 600\n", false},
                      // 4 KB every 0.2 s, and the input never ends by itself.
                      StuckEncoderCase{"ReadsSlowly",
                                       "while :; do dd bs=4096 count=1 of=/dev/null status=none; "
                                       "sleep 0.2; done\n",
                                       false},
                      // Takes a little, then dies of a signal with its input open.
                      StuckEncoderCase{"Crashed",
                                       "dd bs=4096 count=1 of=/dev/null status=none; "
                                       "kill -SEGV $$\n",
                                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// Another rip holds the folder: the dialog says that it waits, Stop still works, and the job
// rips once the folder is free; a stop while waiting rips nothing.
struct BusyFolderCase {
  const char* name;
  bool stopWhileWaiting;
  friend void PrintTo(const BusyFolderCase& row, std::ostream* out) { *out << row.name; }
};

class BusyFolder : public OutputSafety, public ::testing::WithParamInterface<BusyFolderCase> {};

TEST_P(BusyFolder, TheJobWaitsForTheOtherRip) {
  const QByteArray lockPath = Out(".quillmere-rip.lock").toUtf8();
  int other = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  SelectMode(1);
  CheckRows({2});
  int waitingPasses = 0;
  RunJob([&] {
    if (other < 0) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<frmRipp*>(w);
      if (!d || !d->isVisible() ||
          d->lblRip->text() != QStringLiteral("Waiting for another rip..."))
        continue;
      // A few passes: the dialog is served while it waits.
      if (++waitingPasses < 3) return;
      if (GetParam().stopWhileWaiting) {
        d->cmdStop->click();
      } else {
        ::close(other);
        other = -1;
      }
      return;
    }
  });
  if (other >= 0) ::close(other);
  EXPECT_GE(waitingPasses, 3);
  if (GetParam().stopWhileWaiting) {
    EXPECT_EQ(LastBox(), CompletionFor(0));
    EXPECT_FALSE(QFile::exists(Out("TRACK2.WAV")));
  } else {
    EXPECT_EQ(LastBox(), CompletionFor(1));
    EXPECT_TRUE(ReadWave(Out("TRACK2.WAV")).data == Pcm(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyFolder,
                         ::testing::Values(BusyFolderCase{"ThenRips", false},
                                           BusyFolderCase{"StopWhileWaiting", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::ripping::test
