// The ripping job through the real dialog: which tracks, which files, progress, cancel and the
// completion message. WAV output, compared byte for byte with the disc image.
#include "ripjob.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "bass.h"
#include "frmripp.h"
#include "ripfixture.h"

namespace qm::ripping::test {
namespace {

using qm::test::AudioDisc;

// Looks through the application's windows because RunJob keeps the job to itself. The result is
// null before the dialog shows and after it is gone, so callbacks that run during the job must
// test it.
frmRipp* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<frmRipp*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

class WavJob : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    LoadDisc(AudioDisc({0.6, 0.8, 1.2, 0.5, 0.7}));
    SelectMode(1);
  }
  // Asserts a complete WAVE file holding exactly the track's PCM.
  void ExpectTrackFile(int number) {
    const WaveParts w = ReadWave(Out(QStringLiteral("TRACK%1.WAV").arg(number)));
    ASSERT_TRUE(w.valid) << "TRACK" << number;
    EXPECT_EQ(w.formatTag, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 44100u);
    EXPECT_EQ(w.byteRate, 176400u);
    EXPECT_EQ(w.blockAlign, 4);
    EXPECT_EQ(w.bits, 16);
    EXPECT_TRUE(w.data == Pcm(number - 1)) << "TRACK" << number << " data differs";
  }
  // Clicks Stop once, when the dialog shows this track (its file has taken its first block) and
  // the files of `doneFirst` are in place (the window writes tracks side by side, so an earlier
  // track may still be writing): the reader is held in the track meanwhile, and let go after the
  // click.
  std::function<void()> StopAtTrack(int number, bool* clicked,
                                    const std::vector<int>& doneFirst = {}) {
    const std::shared_ptr<ReadGate> gate = HoldReadingAt(number, 3);
    return [this, number, clicked, gate, doneFirst] {
      frmRipp* d = OpenDialog();
      if (*clicked || !d ||
          d->lblRip->text() != QStringLiteral("Ripping Track Number:%1").arg(number) ||
          !gate->Holding())
        return;
      for (int n : doneFirst)
        if (!QFile::exists(Out(QStringLiteral("TRACK%1.WAV").arg(n)))) return;
      *clicked = true;
      d->cmdStop->click();
      gate->Open();
    };
  }
};

TEST_F(WavJob, RipsTheCheckedRowsIntoNumberedFiles) {
  CheckRows({2, 5});
  bool active = false;
  int highest = 0;
  // The reader waits in the last track until the dialog has been seen active and showing
  // progress: short tracks would otherwise be ripped between two looks.
  const std::shared_ptr<ReadGate> gate = HoldReadingAt(5, 2);
  RunJob([&] {
    if (!OpenDialog()) return;
    active = active || m_job->RippingActive();
    highest = std::max(highest, OpenDialog()->prgRipper->value());
    if (active && highest > 0 && gate->Holding()) gate->Open();
  });
  ExpectTrackFile(2);
  ExpectTrackFile(5);
  for (int n : {1, 3, 4}) EXPECT_FALSE(QFile::exists(Out(QStringLiteral("TRACK%1.WAV").arg(n))));
  EXPECT_EQ(LastBox(), CompletionFor(2));
  EXPECT_EQ(m_dialogs.boxes.back().caption, QStringLiteral("Ripping Completed"));
  EXPECT_EQ(m_dialogs.boxes.back().icon, DlgIcon::Information);
  EXPECT_TRUE(active);
  EXPECT_GT(highest, 0);
  EXPECT_FALSE(BASS_CD_DoorIsLocked(DWORD(m_state.CurrentDrive)));
  EXPECT_TRUE(m_c.frmMain->isEnabled());
  EXPECT_FALSE(m_state.StopRequested);
}

TEST_F(WavJob, DialogShowsFolderAndTrackAndHasNoCloseBox) {
  CheckRows({3});
  QString path, title, rip;
  Qt::WindowFlags flags;
  // The reader waits in the track until the dialog has been seen showing it: a short track would
  // otherwise be ripped between two looks.
  const std::shared_ptr<ReadGate> gate = HoldReadingAt(3, 2);
  RunJob([&] {
    if (frmRipp* d = OpenDialog()) {
      path = d->lblRippingPath->text();
      title = d->windowTitle();
      flags = d->windowFlags();
      if (!d->lblRip->text().isEmpty()) rip = d->lblRip->text();
      if (!rip.isEmpty() && gate->Holding()) gate->Open();
    }
  });
  EXPECT_EQ(path, QStringLiteral("Ripping Path:") + m_out);
  EXPECT_EQ(title, QStringLiteral("Ripping In Progress..."));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(rip, QStringLiteral("Ripping Track Number:3"));
}

TEST_F(WavJob, ALeadingDataTrackDoesNotShiftTheFiles) {
  qm::test::FixtureDisc disc = AudioDisc({0.5, 0.5, 0.6});
  disc.tracks[0].data = true;
  // Replaces the disc from SetUp and clears its rows. The data track gets no row, so rows 1 and 2
  // stand for indexes 1 and 2 and must give TRACK2 and TRACK3: files are numbered by place on the
  // disc, not in the list.
  LoadDisc(disc);
  CheckRows({1, 2});  // the rows of track indexes 1 and 2
  RunJob();
  ExpectTrackFile(2);
  ExpectTrackFile(3);
  EXPECT_FALSE(QFile::exists(Out("TRACK1.WAV")));
  EXPECT_EQ(LastBox(), CompletionFor(2));
}

TEST_F(WavJob, CancelConfirmedDuringTheThirdOfFiveReportsTwo) {
  CheckRows({1, 2, 3, 4, 5});
  bool clicked = false;
  RunJob(StopAtTrack(3, &clicked, {1, 2}));
  ASSERT_TRUE(clicked);
  const auto& question = m_dialogs.boxes.front();
  EXPECT_EQ(question.text,
            QStringLiteral("Are you sure that you want to cancel the ripping process?"));
  EXPECT_EQ(question.caption, QStringLiteral("Are you sure?"));
  EXPECT_EQ(question.buttons, DlgButtons::YesNo);
  EXPECT_EQ(question.icon, DlgIcon::Question);
  ExpectTrackFile(1);
  ExpectTrackFile(2);
  // The third file is a valid, shorter WAVE file: its header states exactly what it holds.
  const WaveParts third = ReadWave(Out("TRACK3.WAV"));
  ASSERT_TRUE(third.valid);
  const std::vector<uint8_t> full = Pcm(2);
  EXPECT_GT(third.data.size(), 0u);
  EXPECT_LT(third.data.size(), full.size());
  EXPECT_TRUE(std::equal(third.data.begin(), third.data.end(), full.begin()));
  EXPECT_FALSE(QFile::exists(Out("TRACK4.WAV")));
  EXPECT_FALSE(QFile::exists(Out("TRACK5.WAV")));
  EXPECT_EQ(LastBox(), CompletionFor(2));
  EXPECT_FALSE(m_state.StopRequested);
  EXPECT_FALSE(BASS_CD_DoorIsLocked(DWORD(m_state.CurrentDrive)));
}

TEST_F(WavJob, CancelAnsweredNoGoesOn) {
  CheckRows({1, 3, 4});
  m_dialogs.answers = {DlgAnswer::No};
  bool clicked = false;
  RunJob(StopAtTrack(3, &clicked));
  ASSERT_TRUE(clicked);
  for (int n : {1, 3, 4}) ExpectTrackFile(n);
  EXPECT_EQ(LastBox(), CompletionFor(3));
}

TEST_F(WavJob, AJobAfterACancelledOneRipsAll) {
  CheckRows({1, 2});
  bool clicked = false;
  RunJob(StopAtTrack(1, &clicked));
  ASSERT_TRUE(clicked);
  EXPECT_EQ(LastBox(), CompletionFor(0));
  m_observers.clear();
  RunJob();
  ExpectTrackFile(1);
  ExpectTrackFile(2);
  EXPECT_EQ(LastBox(), CompletionFor(2));
}

TEST_F(WavJob, NothingCheckedWarnsAndOpensNoDialog) {
  bool dialogSeen = false;
  RunJob([&] { dialogSeen = dialogSeen || OpenDialog(); });
  ASSERT_EQ(m_dialogs.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), QStringLiteral("No Tracks Selected. Please, Select tracks first"));
  EXPECT_EQ(m_dialogs.boxes.back().caption, QStringLiteral("No Tracks Selected"));
  EXPECT_EQ(m_dialogs.boxes.back().icon, DlgIcon::Exclamation);
  EXPECT_FALSE(dialogSeen);
  // The check for checked rows has to come before the output folder is made, or an empty folder
  // would be left behind.
  EXPECT_FALSE(QDir(m_out).exists());
}

TEST_F(WavJob, AFolderWithBlanksQuotesAndAccentsIsUsedAsGiven) {
  // Both the member and the text box change, because Out() and CompletionFor() build their
  // expectations from m_out. Nothing here creates the folder or its parents, so the job has to.
  m_out = QString::fromStdString(m_dir.File("deep/Ripped Audio/Ünïcødé 'q' \"x\" $(y)"));
  m_c.txtExtractPath->setText(m_out);
  CheckRows({2});
  RunJob();
  ExpectTrackFile(2);
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

TEST_F(WavJob, AnEarlierLongerFileIsCutToTheNewLength) {
  QDir().mkpath(m_out);
  QFile old(Out("TRACK4.WAV"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // Track 4 needs 44 + 88200 = 88244 bytes. Any of the old 400000 left after them would make the
  // header's data size disagree with the file, and ReadWave would call it invalid.
  old.write(QByteArray(400000, 'x'));
  old.close();
  CheckRows({4});
  RunJob();
  ExpectTrackFile(4);
}

TEST_F(WavJob, AnUnwritableFolderIsReportedAndNotCounted) {
  // A regular file stands where a parent folder is needed, so creating "plain/sub" fails with
  // ENOTDIR whatever the user's rights; a folder without write permission would not stop root.
  QFile plain(QString::fromStdString(m_dir.File("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  m_out = QString::fromStdString(m_dir.File("plain/sub"));
  m_c.txtExtractPath->setText(m_out);
  CheckRows({1, 2});
  RunJob();
  ASSERT_EQ(m_dialogs.boxes.size(), 3u);  // one per track, then the completion
  EXPECT_TRUE(m_dialogs.boxes[0].text.startsWith(
      QStringLiteral("Error in routine : ExtractAudioTrackin module : frmDemo\r\nError #%1\r\n")
          .arg(ENOTDIR)))
      << m_dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(LastBox(), CompletionFor(0));
  EXPECT_TRUE(m_c.frmMain->isEnabled());
  EXPECT_FALSE(BASS_CD_DoorIsLocked(DWORD(m_state.CurrentDrive)));
}

TEST_F(WavJob, AFullDiskIsReportedAndNotCounted) {
  CheckRows({2, 4});  // 141120 and 88200 data bytes
  {
    // Track 2 needs 141164 bytes with its header and passes the limit; track 4 needs 88244 and
    // fits, which shows that one failed track does not end the job. The inner scope lifts the
    // limit before the results are checked.
    FileSizeLimit limit(100000);
    RunJob();
  }
  ASSERT_GE(m_dialogs.boxes.size(), 2u);
  EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("Error #%1").arg(EFBIG)))
      << m_dialogs.boxes[0].text.toStdString();
  ExpectTrackFile(4);
  EXPECT_FALSE(QFile::exists(Out("TRACK2.WAV")));  // no cut file under the track's name
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

}  // namespace
}  // namespace qm::ripping::test
