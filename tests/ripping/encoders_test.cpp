// The WMA path and the external encoders inside the ripping job: command vectors, tags,
// finished files checked with ffprobe, and the failures that must not count as rips.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "bass.h"
#include "extraction.h"
#include "ripfixture.h"
#include "wmarates.h"

namespace qm::ripping::test {
namespace {

using qm::test::AudioDisc;

// Needs at least the program in argv: begin() + 1 on an empty vector is undefined, so callers
// first assert that an encoder was started.
std::vector<std::string> ArgsAfterProgram(const std::vector<std::string>& argv) {
  return std::vector<std::string>(argv.begin() + 1, argv.end());
}

// Drops the folder in front of the program, so a test can compare with "lame" or "oggenc" wherever
// the encoder was found.
std::string ProgramName(const std::vector<std::string>& argv) {
  return QFileInfo(QString::fromStdString(argv.front())).fileName().toStdString();
}

// The encoder writes a hidden file beside the track's, ".<name>.part-<random>", renamed into
// place when it is complete: the arguments with that last one given as the track's file.
std::vector<std::string> ArgsForTrackFile(const std::vector<std::string>& argv) {
  // Counts on the output file being the last argument, as it is in both the lame and the oggenc
  // command lines. With nothing after the program, back() would have no element to return.
  std::vector<std::string> args = ArgsAfterProgram(argv);
  const QFileInfo written(QString::fromStdString(args.back()));
  const QString name = written.fileName();
  // The last match is taken, so a track name that itself holds ".part-" is cut only at the suffix.
  // For ".TRACK2.mp3.part-x" the index is 11, and mid(1, 10) gives "TRACK2.mp3". An index above 1
  // means at least one character lies between the leading dot and the suffix.
  const qsizetype part = name.lastIndexOf(QStringLiteral(".part-"));
  if (name.startsWith('.') && part > 1)
    args.back() = (written.path() + '/' + name.mid(1, part - 1)).toStdString();
  // A name that does not fit the hidden pattern comes back unchanged, so comparing this result
  // does not by itself prove that the encoder wrote to a hidden file.
  return args;
}

// Shared set-up for the encoder tests: a disc of two tracks and a filled WMA rate list. Rows
// passed to CheckRows count from 1, as in the file names, while Seconds and Pcm take indexes from
// 0, so row 2 goes with Seconds(1).
class EncoderJob : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    // The lengths differ by half a second, well beyond the 0.1 s that ExpectDuration allows, so a
    // rip of the wrong track fails the length check.
    LoadDisc(AudioDisc({1.5, 2.0}));
    LoadWMAEncoderRates(*m_format);
  }
  // The tolerance leaves room for the padding a lossy encoder adds. An unreadable file ends this
  // helper at the ASSERT, but the calling test goes on.
  void ExpectDuration(const QString& file, size_t index) {
    const MediaProbe probe = ProbeMedia(Out(file));
    ASSERT_GT(probe.duration, 0) << file.toStdString() << " is not readable";
    EXPECT_NEAR(probe.duration, Seconds(index), 0.1) << file.toStdString();
  }
  // Matches the whole text of an entry. When the text is missing, the ASSERT leaves only this
  // helper: the test is marked as failed but runs on with the entry chosen before.
  void SelectEntry(QComboBox* list, const QString& text) {
    const int at = list->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    list->setCurrentIndex(at);
  }
  // A PATH without any encoder, for the life of the test.
  void HideEncoders() {
    // The old value must be saved before the qputenv below, because the environment belongs to the
    // whole process and later tests need their encoders back.
    m_oldPath = qgetenv("PATH");
    QDir().mkpath(QString::fromStdString(m_dir.File("emptybin")));
    qputenv("PATH", QByteArray::fromStdString(m_dir.File("emptybin")));
    m_pathChanged = true;
  }
  // Runs even when a test stops at a failed ASSERT, so a changed PATH does not reach the next
  // test. The flag, rather than an empty m_oldPath, tells whether there is anything to restore.
  void TearDown() override {
    if (m_pathChanged) qputenv("PATH", m_oldPath);
    RipJobFixture::TearDown();
  }
  QByteArray m_oldPath;
  bool m_pathChanged = false;
};

// The panel is set to VBR at 64 Kbps, which differs from the preset in both switch and number. Had
// the panel leaked into mode 0, the arguments would not be "-b 128".
TEST_F(EncoderJob, IpodPresetIgnoresTheMp3Panel) {
  m_c.optMP3VBR->setChecked(true);
  SelectEntry(m_c.cmbMP3VBitrate, QStringLiteral("64 Kbps"));
  SelectMode(0);
  CheckRows({2});
  RunJob();
  ASSERT_EQ(Calls().encoderArgv.size(), 1u);
  EXPECT_EQ(ProgramName(Calls().encoderArgv[0]), "lame");
  EXPECT_EQ(ArgsForTrackFile(Calls().encoderArgv[0]),
            (std::vector<std::string>{"-b", "128", "-", Out("TRACK2.mp3").toStdString()}));
  // Looks at the raw argument, since ArgsForTrackFile would also accept the final name. The hidden
  // file must lie in the output folder itself, where putting it in place is a plain rename.
  const QFileInfo written(QString::fromStdString(Calls().encoderArgv[0].back()));
  EXPECT_EQ(written.path(), m_out);
  EXPECT_TRUE(written.fileName().startsWith(QStringLiteral(".TRACK2.mp3.part-")))
      << written.fileName().toStdString();
  ExpectDuration("TRACK2.mp3", 1);
  EXPECT_EQ(ProbeMedia(Out("TRACK2.mp3")).codec, QStringLiteral("mp3"));
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

// The two lists hold different rates, so 160 in the command proves that the VBR list was read and
// 320 would show that the CBR list was.
TEST_F(EncoderJob, Mp3VbrTakesTheVbrList) {
  SelectMode(3);
  m_c.optMP3VBR->setChecked(true);
  SelectEntry(m_c.cmbMP3VBitrate, QStringLiteral("160 Kbps"));
  SelectEntry(m_c.cmbMP3CBitrate, QStringLiteral("320 Kbps"));
  CheckRows({1});
  RunJob();
  ASSERT_EQ(Calls().encoderArgv.size(), 1u);
  EXPECT_EQ(ArgsForTrackFile(Calls().encoderArgv[0]),
            (std::vector<std::string>{"--abr", "160", "-", Out("TRACK1.mp3").toStdString()}));
  ExpectDuration("TRACK1.mp3", 0);
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

// Row 1 stays ticked for both jobs and encoderArgv gathers the calls of both: index 0 is the
// managed run at 96, index 1 the nominal run at 192. Both write TRACK1.ogg, so the length and
// codec checks see the file as the second job left it.
TEST_F(EncoderJob, OggManagedAndNominalLines) {
  SelectMode(4);
  SelectEntry(m_c.cmbOGGCBitrate, QStringLiteral("96 Kbps"));
  SelectEntry(m_c.cmbOGGVBitrate, QStringLiteral("192 Kbps"));
  CheckRows({1});
  RunJob();
  m_c.optOGGVBR->setChecked(true);
  RunJob();
  ASSERT_EQ(Calls().encoderArgv.size(), 2u);
  const std::string out = Out("TRACK1.ogg").toStdString();
  EXPECT_EQ(ProgramName(Calls().encoderArgv[0]), "oggenc");
  EXPECT_EQ(ArgsForTrackFile(Calls().encoderArgv[0]),
            (std::vector<std::string>{"--managed", "-b", "96", "-", "-o", out}));
  EXPECT_EQ(ArgsForTrackFile(Calls().encoderArgv[1]),
            (std::vector<std::string>{"-b", "192", "-", "-o", out}));
  ExpectDuration("TRACK1.ogg", 0);
  EXPECT_EQ(ProbeMedia(Out("TRACK1.ogg")).codec, QStringLiteral("vorbis"));
}

TEST_F(EncoderJob, AWavRipAfterAnMp3RipFindsTheEngineReady) {
  SelectMode(0);
  CheckRows({1});
  RunJob();
  SelectMode(1);
  RunJob();
  const WaveParts w = ReadWave(Out("TRACK1.WAV"));
  ASSERT_TRUE(w.valid);
  // WAV is lossless, so the data must equal the disc's samples byte for byte. Comparing inside
  // EXPECT_TRUE keeps a failure from printing the whole track.
  EXPECT_TRUE(w.data == Pcm(0));
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

TEST_F(EncoderJob, EncodersWriteIntoAFolderWithBlanksAndAccents) {
  // Blanks, quotes and "$(x)" would be split or expanded by a shell that got them unquoted, so the
  // files turn up only if the path reaches each encoder unaltered. m_out and the text box are set
  // together: the test looks in one and the job writes to the other.
  m_out = QString::fromStdString(m_dir.File("Ripped Audio/Ünïcødé \"é\" $(x)"));
  m_c.txtExtractPath->setText(m_out);
  SelectMode(4);
  CheckRows({1});
  RunJob();
  ExpectDuration("TRACK1.ogg", 0);
  SelectMode(3);
  RunJob();
  ExpectDuration("TRACK1.mp3", 0);
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

// Three kinds of box meet here: cleared ones (1 and 6), typed ones (0 and 5) and ones left at
// their labels. Only the typed ones may give a tag call, in box order, and a pair of empty strings
// ends the list.
TEST_F(EncoderJob, WmaSkipsEmptyTagBoxesAndClosesTheList) {
  ASSERT_GT(m_c.cmbWMAEncodingBitrate->count(), 0);
  SelectMode(2);
  m_c.txtWMATags[1]->clear();
  m_c.txtWMATags[6]->clear();
  m_c.txtWMATags[0]->setText(QStringLiteral("Première chanson"));
  m_c.txtWMATags[5]->setText(QStringLiteral("(c) 2026 Ünder"));
  CheckRows({2});
  RunJob();
  // The other boxes still show their labels, and this disc has no text to put in their place.
  using Tag = std::pair<std::string, std::string>;
  EXPECT_EQ(
      Calls().tags,
      (std::vector<Tag>{{"Title", "Première chanson"}, {"Copyright", "(c) 2026 Ünder"}, {"", ""}}));
  ExpectDuration("TRACK2.WMA", 1);
  const MediaProbe probe = ProbeMedia(Out("TRACK2.WMA"));
  EXPECT_EQ(probe.codec, QStringLiteral("wmav2"));
  EXPECT_EQ(probe.tags.value("title"), QStringLiteral("Première chanson"));
  EXPECT_EQ(probe.tags.value("copyright"), QStringLiteral("(c) 2026 Ünder"));
  // The recorded calls show what was asked for; these checks show that no label or empty value
  // ended up in the file itself.
  EXPECT_FALSE(probe.tags.contains("album"));
  EXPECT_FALSE(probe.tags.contains("artist"));
  EXPECT_FALSE(probe.tags.contains("author"));
  EXPECT_FALSE(probe.tags.contains("genre"));
  EXPECT_EQ(LastBox(), CompletionFor(1));
}

// A box still showing its label is filled from the disc: the title from the track, the author from
// the disc's performer, the album from the disc's title. "Live" was typed, so it is kept. Labels
// for which the disc has no text give no call. The "=" in the title checks that a value holding
// one comes through whole.
TEST_F(EncoderJob, WmaPlaceholdersTakeTheDiscsTextTypedBoxesStay) {
  qm::test::FixtureDisc disc = AudioDisc({1.0, 1.0});
  disc.title = "Études & Nocturnes";
  disc.performer = "Zoë Quartet";
  disc.tracks[1].title = "Ça = ça";
  LoadDisc(disc);
  SelectMode(2);
  m_c.txtWMATags[3]->setText(QStringLiteral("Live"));
  CheckRows({2});
  RunJob();
  using Tag = std::pair<std::string, std::string>;
  EXPECT_EQ(Calls().tags, (std::vector<Tag>{{"Title", "Ça = ça"},
                                            {"Author", "Zoë Quartet"},
                                            {"WM/AlbumTitle", "Études & Nocturnes"},
                                            {"Description", "Live"},
                                            {"", ""}}));
  const MediaProbe probe = ProbeMedia(Out("TRACK2.WMA"));
  EXPECT_EQ(probe.tags.value("title"), QStringLiteral("Ça = ça"));
  EXPECT_EQ(probe.tags.value("album"), QStringLiteral("Études & Nocturnes"));
}

// Unticking the box drops the tags but not the closing pair of empty strings, which is still sent
// once.
TEST_F(EncoderJob, WmaWithTagsUntickedMakesOnlyTheClosingCall) {
  SelectMode(2);
  m_c.chkWMAFileTags->setChecked(false);
  CheckRows({1});
  RunJob();
  using Tag = std::pair<std::string, std::string>;
  EXPECT_EQ(Calls().tags, (std::vector<Tag>{{"", ""}}));
  ExpectDuration("TRACK1.WMA", 0);
  EXPECT_FALSE(ProbeMedia(Out("TRACK1.WMA")).tags.contains("title"));
}

TEST_F(EncoderJob, WmaRateListShowsKbpsWithBitsPerSecondAsData) {
  std::vector<int32_t> rates;
  ASSERT_TRUE(WmaEncoderRates(&rates));
  // An ASSERT, because the loop below indexes the list by the positions of the rates.
  ASSERT_EQ(m_c.cmbWMAEncodingBitrate->count(), int(rates.size()));
  for (size_t i = 0; i < rates.size(); ++i) {
    EXPECT_EQ(m_c.cmbWMAEncodingBitrate->itemData(int(i)).toInt(), rates[i]);
    // Rounds to the nearest thousand in integers: 128000 + 500 is 128500, and dividing by 1000
    // gives 128. The number is written by the system locale, so the expected text has to go
    // through it too.
    EXPECT_EQ(m_c.cmbWMAEncodingBitrate->itemText(int(i)),
              QLocale::system().toString(qlonglong((rates[i] + 500) / 1000)) + " Kbps");
  }
  EXPECT_EQ(m_c.cmbWMAEncodingBitrate->currentIndex(), 0);
  EXPECT_EQ(WmaRateText(128000), QStringLiteral("128 Kbps"));
  // This is the value that tells the rules apart: rounding halves up would give 65. The 65500
  // below gives 66 under either rule.
  EXPECT_EQ(WmaRateText(64500), QStringLiteral("64 Kbps"));  // halves go to the even neighbour
  EXPECT_EQ(WmaRateText(65500), QStringLiteral("66 Kbps"));
}

// SetUp filled the list, so it is emptied here. Two tracks are ticked, yet only two boxes may
// appear: one notice for the whole job, then the completion with a count of 0.
TEST_F(EncoderJob, WmaWithoutRatesSaysSoOnceAndWritesNothing) {
  m_c.cmbWMAEncodingBitrate->clear();
  SelectMode(2);
  CheckRows({1, 2});
  RunJob();
  ASSERT_EQ(m_dialogs.boxes.size(), 2u);
  EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("No WMA bitrate")));
  EXPECT_FALSE(QFile::exists(Out("TRACK1.WMA")));
  EXPECT_FALSE(QFile::exists(Out("TRACK2.WMA")));
  EXPECT_EQ(LastBox(), CompletionFor(0));
}

TEST_F(EncoderJob, AMissingEncoderIsNamedOncePerJobAndLogged) {
  HideEncoders();
  SelectMode(3);
  CheckRows({1, 2});
  RunJob();
  // One notice for both tracks, then the completion. The log, by contrast, gets a line for each
  // track, ending in the track's index from 0.
  ASSERT_EQ(m_dialogs.boxes.size(), 2u);
  EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("\"lame\"")));
  EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("apt install lame")));
  EXPECT_EQ(LastBox(), CompletionFor(0));
  EXPECT_TRUE(Calls().encoderArgv.empty());
  const QStringList log = ErrorLogLines();
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(
      log[0].endsWith(" Can't Open the File 2 occured when Vellox tried to play/convert: 0"))
      << log[0].toStdString();
  EXPECT_TRUE(log[1].endsWith(": 1"));
  SelectMode(4);
  RunJob();
  // Boxes from both jobs pile up in one list. The last is the second job's completion, so the one
  // before it is its notice, which shows that a new job tells the user again.
  EXPECT_TRUE(m_dialogs.boxes[m_dialogs.boxes.size() - 2].text.contains("vorbis-tools"));
}

// "plain" is an ordinary file, so no folder "plain/sub" can be made beneath it. Unlike a folder
// without write permission, this also fails for a user with full rights.
TEST_F(EncoderJob, AnEncoderThatCannotWriteItsFileIsAFailure) {
  QFile plain(QString::fromStdString(m_dir.File("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  m_out = QString::fromStdString(m_dir.File("plain/sub"));
  m_c.txtExtractPath->setText(m_out);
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

TEST_F(EncoderJob, StopDuringAConversionLeavesAShorterFileUncounted) {
  SelectMode(4);
  CheckRows({1, 2});
  // The first track's first block is read, the rest waits for the click.
  const std::shared_ptr<ReadGate> gate = HoldReadingAt(1, 2);
  bool clicked = false;
  RunJob([&] {
    // Runs on every event pass, so it has to do nothing until an encoder has started and the
    // reader waits at the gate, and nothing again after the click.
    if (clicked || EncoderStarts() == 0 || !gate->Holding()) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The dialog names the track once its encoder has taken its first block.
      if (w->objectName() == "frmRipp" && w->isVisible() &&
          w->findChild<QLabel*>("lblRip")->text() == QStringLiteral("Ripping Track Number:1")) {
        // Set before the click, so that a pass entered during it returns at once. The gate opens
        // only after the click; opened earlier, the track could be read to its end before the
        // stop.
        clicked = true;
        w->findChild<QPushButton*>("cmdStop")->click();
        gate->Open();
      }
    }
  });
  // Without the click the checks below would be judging an ordinary rip, so the test ends here.
  ASSERT_TRUE(clicked);
  EXPECT_EQ(Calls().encoderArgv.size(), 1u);  // the second track never starts
  EXPECT_FALSE(QFile::exists(Out("TRACK2.ogg")));
  // What was encoded before the stop stays under the track's name and can be played, but must be
  // shorter than the track: under 1.495 s of 1.5. A stop is not an error, so the log stays empty.
  const MediaProbe cut = ProbeMedia(Out("TRACK1.ogg"));
  EXPECT_GT(cut.duration, 0);
  EXPECT_LT(cut.duration, Seconds(0) - 0.005);
  EXPECT_EQ(LastBox(), CompletionFor(0));
  EXPECT_TRUE(ErrorLogLines().isEmpty());
}

// Each way the WMA routine fails shows its own box: the three error-code boxes (critical icon,
// title "Error", the engine's code) and the routine's error box for anything else. The door is
// unlocked and the window enabled afterwards, no file is left and nothing is counted.
class WmaFailure;

// One row of the failure table. WmaFailure is declared ahead of it because each needs the other:
// the row's function takes the fixture by reference, and the fixture's parameter type is the row.
struct WmaFailureCase {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // Prepares the failure; returns what runs at each event pass of the job (may be empty).
  std::function<std::function<void()>(WmaFailure&)> arrange;
  const char* text;  // the box's text up to the error code or number
  bool errorCode;    // ShowErrorCode's box, else ShowRoutineError's
  int code;
  // Found by GoogleTest when it prints a parameter; without it a failure would show the row as raw
  // bytes.
  friend void PrintTo(const WmaFailureCase& row, std::ostream* out) { *out << row.name; }
};

// The members are public because the table's lambdas, which are not part of the class, call them.
// The using line opens up HoldReadingAt for the same reason.
class WmaFailure : public EncoderJob, public ::testing::WithParamInterface<WmaFailureCase> {
 public:
  using RipJobFixture::HoldReadingAt;
  void UnderAPlainFile() {
    QFile plain(QString::fromStdString(m_dir.File("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    m_out = QString::fromStdString(m_dir.File("plain/sub"));
    m_c.txtExtractPath->setText(m_out);
  }
  void LoadLongerDisc() { LoadDisc(AudioDisc({1.5, 10.0})); }
  DWORD Drive() const { return DWORD(m_state.CurrentDrive); }
  // Kept in the fixture so that the limit outlives arrange() and still holds while the job runs;
  // the test lifts it afterwards.
  std::unique_ptr<FileSizeLimit> m_limit;
};

const WmaFailureCase kWmaFailures[] = {
    {"NoCdStream",
     [](WmaFailure& job) -> std::function<void()> {
       EXPECT_TRUE(BASS_CD_Door(job.Drive(), BASS_CD_DOOR_OPEN));
       return {};
     },
     "Unable to Create CD Stream!", true, BASS_ERROR_NOCD},
    {"OutputFileNotCreated",
     [](WmaFailure& job) -> std::function<void()> {
       job.UnderAPlainFile();
       return {};
     },
     "An error occured while opening output file.", true, BASS_ERROR_CREATE},
    {"WriteFails",
     [](WmaFailure& job) -> std::function<void()> {
       // Room for the file's header, not for ten seconds of audio: a write of the encoder
       // fails long before the track ends.
       job.LoadLongerDisc();
       // 12000 bytes over ten seconds come to 9600 bits a second, so at any higher rate the file
       // reaches the limit before the track is finished.
       job.m_limit = std::make_unique<FileSizeLimit>(12000);
       return {};
     },
     "An error occured while encoding WMA data.", true, BASS_ERROR_CREATE},
    {"ReadFails",
     [](WmaFailure& job) -> std::function<void()> {
       const DWORD drive = job.Drive();
       // The gate is shared between the reader and the returned function, which keeps it alive
       // after arrange() has returned.
       const std::shared_ptr<ReadGate> gate = job.HoldReadingAt(2, 2);
       // The disc is taken out and put back while the track is read.
       return [drive, gate, done = false]() mutable {
         // "done" lives in the closure, which is why the lambda is mutable: the door is moved
         // once, however many event passes follow.
         if (done || !gate->Holding()) return;
         done = true;
         // The order matters: the lock is released before the door opens, and the gate opens last,
         // so the next read comes after the disc was out. Locking again makes the test's final
         // check of the door depend on the job unlocking it.
         BASS_CD_Door(drive, BASS_CD_DOOR_UNLOCK);
         BASS_CD_Door(drive, BASS_CD_DOOR_OPEN);
         BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
         BASS_CD_Door(drive, BASS_CD_DOOR_LOCK);
         gate->Open();
       };
     },
     "Error in routine : ExtractAudioTrackToWMAin module : frmDemo", false, BASS_ERROR_NOCD},
};

TEST_P(WmaFailure, ShowsItsBoxAndLeavesNothing) {
  // Has to come before the row is ticked, because a case may load another disc. An empty function
  // in return means that nothing happens during the job.
  const std::function<void()> during = GetParam().arrange(*this);
  ASSERT_GT(m_c.cmbWMAEncodingBitrate->count(), 0);
  m_c.cmbWMAEncodingBitrate->setCurrentIndex(m_c.cmbWMAEncodingBitrate->count() - 1);
  SelectMode(2);
  CheckRows({2});
  RunJob(during);
  // Lifted before the checks, so that nothing the test does from here on runs under the limit.
  m_limit.reset();
  ASSERT_EQ(m_dialogs.boxes.size(), 2u);  // the failure, then the completion
  const RecordingDialogService::Box& box = m_dialogs.boxes[0];
  const QString text = QString::fromLatin1(GetParam().text);
  if (GetParam().errorCode) {
    EXPECT_EQ(box.text, text + QStringLiteral("\r\n\r\nError Code : %1").arg(GetParam().code));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, DlgIcon::Critical);
  } else {
    // Only the start is compared, up to the error number; the words after it are left open.
    EXPECT_TRUE(
        box.text.startsWith(text + QStringLiteral("\r\nError #%1\r\n").arg(GetParam().code)))
        << box.text.toStdString();
    EXPECT_EQ(box.caption, kAppTitle);
    EXPECT_EQ(box.icon, DlgIcon::None);
  }
  EXPECT_EQ(box.buttons, DlgButtons::Ok);
  EXPECT_EQ(LastBox(), CompletionFor(0));
  EXPECT_FALSE(QFile::exists(Out("TRACK2.WMA")));
  EXPECT_EQ(LeftoverTempFiles(m_out), QStringList());
  EXPECT_TRUE(m_c.frmMain->isEnabled());
  EXPECT_FALSE(BASS_CD_DoorIsLocked(Drive()));
}

// The row's name ends the test's name, as in
// "Failures/WmaFailure.ShowsItsBoxAndLeavesNothing/ReadFails".
INSTANTIATE_TEST_SUITE_P(Failures, WmaFailure, ::testing::ValuesIn(kWmaFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// FLAC and Opus chosen on the format panel, through the real dialog: FLAC gives back the disc's
// samples, Opus the track's length; both carry the disc's text and are named by the template.
TEST_F(EncoderJob, FlacAndOpusFromTheFormatPanelNamedByTheTemplate) {
  qm::test::FixtureDisc disc = AudioDisc({1.5, 2.0});
  disc.title = "Études & Nocturnes";
  disc.performer = "Zoë Quartet";
  disc.tracks[0].title = "Ça = ça";
  LoadDisc(disc);
  // The slash makes a folder for the album and {nn} is the number in two digits, so track 1
  // becomes "Études & Nocturnes/01 Ça = ça.flac".
  m_c.txtFileNames->setText(QStringLiteral("{album}/{nn} {title}"));
  SelectMode(FormatIndex(OutputFormat::Flac));
  SelectEntry(m_c.formatRates[FormatIndex(OutputFormat::Flac)].cbrList, QStringLiteral("8"));
  CheckRows({1});
  RunJob();
  const QString flac = Out(QStringLiteral("Études & Nocturnes/01 Ça = ça.flac"));
  QProcess decode;
  // Decodes to standard output as bare little-endian signed samples, without a header, so that the
  // bytes can be set directly against Pcm(0).
  decode.start("flac",
               {"-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed", flac});
  ASSERT_TRUE(decode.waitForFinished(60000));
  const QByteArray samples = decode.readAllStandardOutput();
  const std::vector<uint8_t> pcm = Pcm(0);
  // Must hold before std::equal, which takes its length from pcm alone and would read past the end
  // of a shorter output.
  ASSERT_EQ(size_t(samples.size()), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), reinterpret_cast<const uint8_t*>(samples.data())));
  EXPECT_EQ(ProbeMedia(flac).tags.value("album"), QStringLiteral("Études & Nocturnes"));

  SelectMode(FormatIndex(OutputFormat::Opus));
  SelectEntry(m_c.formatRates[FormatIndex(OutputFormat::Opus)].cbrList, QStringLiteral("96 Kbps"));
  CheckRows({2});
  RunJob();
  // Track 2 was given no title, so {title} comes out as "Track 02".
  const QString opus = Out(QStringLiteral("Études & Nocturnes/02 Track 02.opus"));
  const MediaProbe probe = ProbeMedia(opus);
  EXPECT_EQ(probe.codec, QStringLiteral("opus"));
  EXPECT_NEAR(probe.duration, Seconds(1), 0.1);
  EXPECT_EQ(ProbeMedia(opus).tags.value("artist"), QStringLiteral("Zoë Quartet"));
  EXPECT_EQ(LastBox(), CompletionFor(2));  // the first row is still ticked
}

}  // namespace
}  // namespace qm::ripping::test

namespace qm::ripping::test {
namespace {

// A disc the drive cannot give a stream of: each format says so as its routine always has. WAV,
// FLAC and Opus show "Unable to Create CD Stream!" in a plain box, WMA in the error-code box with
// the engine's code; MP3 and OGG show no box and leave a line in the error log.
struct NoStreamCase {
  const char* name;
  OutputFormat format;
  // Chooses the branch of the test's switch, and with it where the failure must show: a box or the
  // log.
  enum { Plain, CodeBox, LogLine } report;
  friend void PrintTo(const NoStreamCase& row, std::ostream* out) { *out << row.name; }
};

// Adds only the parameter. The set-up of EncoderJob is needed here too: with an empty rate list
// the WMA job would report the missing bitrate instead.
class NoStream : public EncoderJob, public ::testing::WithParamInterface<NoStreamCase> {};

TEST_P(NoStream, ReportsAsTheFormatsRoutineDid) {
  const NoStreamCase& c = GetParam();
  SelectMode(FormatIndex(c.format));
  CheckRows({1});
  // Opened after the row is ticked, so the track list is already there and the job is what meets
  // the open drive.
  ASSERT_TRUE(BASS_CD_Door(DWORD(m_state.CurrentDrive), BASS_CD_DOOR_OPEN));
  RunJob();
  // Closed before the checks, because a failed ASSERT below returns at once and would otherwise
  // leave the drive open.
  BASS_CD_Door(DWORD(m_state.CurrentDrive), BASS_CD_DOOR_CLOSE);
  EXPECT_EQ(LastBox(), CompletionFor(0));
  const QStringList log = ErrorLogLines();
  switch (c.report) {
    case NoStreamCase::Plain:
      // The failure and then the completion. It is an ASSERT because boxes[0] is read next.
      ASSERT_EQ(m_dialogs.boxes.size(), 2u);
      EXPECT_EQ(m_dialogs.boxes[0].text, QStringLiteral("Unable to Create CD Stream!"));
      EXPECT_EQ(m_dialogs.boxes[0].caption, kAppTitle);
      EXPECT_TRUE(log.isEmpty());
      break;
    case NoStreamCase::CodeBox:
      ASSERT_EQ(m_dialogs.boxes.size(), 2u);
      EXPECT_EQ(m_dialogs.boxes[0].text,
                QStringLiteral("Unable to Create CD Stream!\r\n\r\nError Code : %1")
                    .arg(BASS_ERROR_NOCD));
      EXPECT_EQ(m_dialogs.boxes[0].icon, DlgIcon::Critical);
      EXPECT_TRUE(log.isEmpty());
      break;
    case NoStreamCase::LogLine:
      EXPECT_EQ(m_dialogs.boxes.size(), 1u);  // the completion only
      ASSERT_EQ(log.size(), 1);
      EXPECT_TRUE(log[0].endsWith(
          QStringLiteral(" %1 occured when Vellox tried to play/convert: 0").arg(BASS_ERROR_NOCD)))
          << log[0].toStdString();
      break;
  }
}

// One row for each format; the first runs as "Formats/NoStream.ReportsAsTheFormatsRoutineDid/Wav".
INSTANTIATE_TEST_SUITE_P(
    Formats, NoStream,
    ::testing::Values(NoStreamCase{"Wav", OutputFormat::Wav, NoStreamCase::Plain},
                      NoStreamCase{"Wma", OutputFormat::Wma, NoStreamCase::CodeBox},
                      NoStreamCase{"Flac", OutputFormat::Flac, NoStreamCase::Plain},
                      NoStreamCase{"Opus", OutputFormat::Opus, NoStreamCase::Plain},
                      NoStreamCase{"Mp3", OutputFormat::Mp3, NoStreamCase::LogLine},
                      NoStreamCase{"Ogg", OutputFormat::Ogg, NoStreamCase::LogLine}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::ripping::test
