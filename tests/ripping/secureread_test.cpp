// The window's rips of a drive, run on the simulated drive: the saved read mode reaches the
// session, a track that stays suspicious is written and shown so in the AccurateRip column, and
// test and copy reads a flaky track again until two reads agree; the saved read speed reaches the
// drive. And the audio hidden before track 1 as a row of its own.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

#include "bass.h"
#include "cregister.h"
#include "extraction.h"
#include "readmodesettings.h"
#include "ripfixture.h"
#include "settingvalues.h"
#include "trackrow.h"

namespace qm::ripping::test {
namespace {

using qm::test::AudioDisc;

class SecureReadWindow : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.File("config")));
    // Sector 160 is track 2's sector 10; the disc is longer than the simulated drive's cache, so
    // a cold start reads elsewhere.
    m_disc = AudioDisc({2, 1, 12});
    m_cue = qm::test::WriteFixture(m_dir.path(), "simulated", m_disc).cuePath;
  }
  void TearDown() override {
    unsetenv("QUILLMERE_SIMULATED_DRIVE");
    BASS_CD_ResetDrives();
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    RipJobFixture::TearDown();
  }
  // The simulated drive with `faults`, its three tracks listed and ticked.
  void Simulate(const std::string& faults) {
    setenv("QUILLMERE_SIMULATED_DRIVE", (m_cue + faults).c_str(), 1);
    BASS_CD_ResetDrives();
    m_state.CurrentDrive = -1;
    for (DWORD d = 0; BASS_CD_GetDriveName(d); ++d)
      if (std::string(BASS_CD_GetDriveName(d)) == "/dev/quillmere-simulated")
        m_state.CurrentDrive = int32_t(d);
    ASSERT_GE(m_state.CurrentDrive, 0);
    m_c.lsTracks->clear();
    for (int i = 0; i < 3; ++i) {
      auto* row = new QTreeWidgetItem(m_c.lsTracks);
      row->setText(0, QStringLiteral("Track %1").arg(i + 1, 2, 10, QLatin1Char('0')));
      row->setText(2, QStringLiteral("Audio"));
      row->setCheckState(0, Qt::Checked);
      row->setData(0, Qt::UserRole, i);
    }
  }
  QString Log() const {
    QFile log(Out(QStringLiteral("Quillmere rip.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  QByteArray m_oldConfig;
  std::string m_cue;
};

struct WindowCase {
  const char* name;
  const char* mode;  // the saved "Read Mode"
  const char* faults;
  bool exact;                // track 2's file holds the disc's samples
  const char* column;        // track 2's AccurateRip column
  const char* logLines;      // in the log
  std::optional<int> speed;  // the saved "Read Speed"
};

TEST_F(SecureReadWindow, TheSavedReadModeReadsTheDrive) {
  const WindowCase cases[] = {
      {"secure: a dead sector stays suspicious", "secure", ";dead=160", false, "suspicious",
       "  Reads:           2\n  Suspicious at:   0:00.10", std::nullopt},
      {"test and copy: a flaky sector is read again", "test-copy", ";flaky=160", true,
       "not verified", "  Reads:           3\n", std::nullopt},
      {"the saved speed", "secure", "", true, "not verified", "Read speed:          8x\n", 8},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(settings::SaveReadMode(QString::fromLatin1(c.mode)));
    ASSERT_TRUE(settings::SaveReadSpeed(c.speed));
    Simulate(c.faults);
    SelectMode(FormatIndex(OutputFormat::Wav));
    QDir(m_out).removeRecursively();
    RunJob();
    const WaveParts wave = ReadWave(Out(QStringLiteral("TRACK2.WAV")));
    ASSERT_TRUE(wave.valid);
    EXPECT_EQ(wave.data == Pcm(1), c.exact);
    EXPECT_EQ(m_c.lsTracks->topLevelItem(1)->text(cd::kAccurateRipColumn), c.column);
    EXPECT_NE(m_c.lsTracks->topLevelItem(0)->text(cd::kAccurateRipColumn), "suspicious");
    const QString log = Log();
    EXPECT_TRUE(log.contains(QLatin1String(c.logLines))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Read mode:           ") +
                             (c.mode == std::string("secure") ? "secure" : "test and copy")))
        << log.toStdString();
  }
}

// The audio hidden before track 1 is the list's first row, "Track 00" of type "Hidden audio",
// not ticked; ticked, it is ripped as track 0 and its row shows its result, while the other rows
// still stand for their own tracks.
class HiddenAudioWindow : public RipJobFixture {};

TEST_F(HiddenAudioWindow, TheHiddenAudioIsAnUntickedFirstRow) {
  qm::test::FixtureDisc disc = AudioDisc({2, 1});
  disc.tracks[0].pregapSectors = 75;
  m_disc = disc;
  const std::string cue = qm::test::WriteFixture(m_dir.path(), "hidden", disc).cuePath;
  const DWORD drive = BASS_CD_AddImage(cue.c_str());
  ASSERT_NE(drive, DWORD(-1));
  m_state.CurrentDrive = int32_t(drive);
  m_tracks->RefreshTrackList();
  ASSERT_EQ(m_tracks->RowCount(), 3);
  const QTreeWidgetItem* hidden = m_c.lsTracks->topLevelItem(0);
  EXPECT_EQ(hidden->text(0), "Track 00");
  EXPECT_EQ(hidden->text(cd::kTypeColumn), "Hidden audio");
  EXPECT_EQ(hidden->checkState(0), Qt::Unchecked);
  EXPECT_EQ(m_tracks->TrackIndexAt(0), cd::kHiddenTrackIndex);
  for (int row = 1; row < 3; ++row) {
    EXPECT_EQ(m_c.lsTracks->topLevelItem(row)->text(0), QStringLiteral("Track 0%1").arg(row));
    EXPECT_EQ(m_tracks->TrackIndexAt(row), row - 1);
  }
  CheckRows({1, 3});
  SelectMode(FormatIndex(OutputFormat::Wav));
  RunJob();
  const WaveParts wave = ReadWave(Out(QStringLiteral("TRACK0.WAV")));
  ASSERT_TRUE(wave.valid);
  EXPECT_TRUE(wave.data == qm::test::ExpectedPregapPcm(m_disc, 0));
  EXPECT_TRUE(ReadWave(Out(QStringLiteral("TRACK2.WAV"))).data == Pcm(1));
  EXPECT_FALSE(QFile::exists(Out(QStringLiteral("TRACK1.WAV"))));
  EXPECT_EQ(m_c.lsTracks->topLevelItem(0)->text(cd::kAccurateRipColumn), "not verified");
  EXPECT_TRUE(m_c.lsTracks->topLevelItem(1)->text(cd::kAccurateRipColumn).isEmpty());
  EXPECT_FALSE(m_c.lsTracks->topLevelItem(2)->text(cd::kAccurateRipColumn).isEmpty());
  QFile log(Out(QStringLiteral("Quillmere rip.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("\nTrack 00\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nTrack 02\n"));
}

}  // namespace
}  // namespace qm::ripping::test
