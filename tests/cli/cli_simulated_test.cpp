// quillmere-rip on the simulated drive: the physical drive's path (libcdio, libcdio-paranoia)
// run on a generated image with the faults a real drive and disc have.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clitest.h"

namespace qm::test {
namespace {

constexpr size_t kSampleBytes = 4;
const QString kSimulated = QStringLiteral("/dev/quillmere-simulated");

class CliSimulated : public CliTest {
 protected:
  // Three tracks of 2, 1 and 2 seconds: sector 160 is the second track's sector 10.
  void SetUp() override {
    CliTest::SetUp();
    m_cue = Image("disc", AudioDisc({2, 1, 2}));
  }

  RunResult Rip(const QString& faults, const QStringList& extra = {}) {
    m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue + faults);
    return Exec(QStringList{"rip", "-d", kSimulated, "-f", "wav", "-o", m_out, "--json"} + extra);
  }

  QString m_cue;
};

struct RipCase {
  const char* name;
  const char* faults;
  QStringList extra;
  int changed[3];  // -1: the track is the disc's; else how its file differs (see below)
  bool suspicious[3];
};

// How a track's file may differ from the disc's samples.
enum Change { kExact = -1, kDiffers = 0, kFirst30Silent = 1 };

TEST_F(CliSimulated, EachFaultEndsInTheFilesAndReportAsOnARealDrive) {
  const RipCase cases[] = {
      {"no fault", "", {}, {kExact, kExact, kExact}, {}},
      {"random bytes", ";random=0.02", {}, {kExact, kExact, kExact}, {}},
      {"jitter is corrected and not suspicious", ";jitter=3", {}, {kExact, kExact, kExact}, {}},
      {"a sticky sector changes the checksums", ";sticky=160", {}, {kExact, kDiffers, kExact}, {}},
      {"a dead sector is suspicious",
       ";dead=160",
       {},
       {kExact, kDiffers, kExact},
       {false, true, false}},
      {"the offset corrected",
       ";offset=30",
       {"--offset", "-30"},
       {kFirst30Silent, kExact, kExact},
       {}},
      {"slow reads", ";slow=1", {}, {kExact, kExact, kExact}, {}},
  };
  for (const RipCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run = Rip(c.faults, c.extra);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray tracks = QJsonDocument::fromJson(run.out.toUtf8())["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 3) << run.out.toStdString();
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE("track " + std::to_string(t + 1));
      const std::vector<uint8_t> got = WaveData(Out(QStringLiteral("TRACK%1.WAV").arg(t + 1)));
      std::vector<uint8_t> want = ExpectedTrackPcm(m_disc, size_t(t));
      if (c.changed[t] == kFirst30Silent)
        std::fill(want.begin(), want.begin() + 30 * kSampleBytes, 0);
      ASSERT_EQ(got.size(), want.size());
      EXPECT_EQ(got == want, c.changed[t] != kDiffers);
      const QJsonObject track = tracks[t].toObject();
      EXPECT_EQ(track["result"].toString(), "written");
      EXPECT_EQ(track["suspicious_positions"].toInt() > 0, c.suspicious[t])
          << track["suspicious_positions"].toInt();
    }
  }
}

// The drive is taken for the physical drive it stands for: its model's saved read offset applies,
// and the log says how a physical drive is read.
TEST_F(CliSimulated, TheDriveModelsSavedOffsetAppliesAndTheLogSaysSecure) {
  const RunResult saving = Rip(";offset=30", {"--offset", "-30", "--save-offset"});
  ASSERT_EQ(saving.status, 0) << saving.err.toStdString();
  QDir(m_out).removeRecursively();
  const RunResult run = Rip(";offset=30");
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  for (int t = 1; t < 3; ++t)
    EXPECT_TRUE(WaveData(Out(QStringLiteral("TRACK%1.WAV").arg(t + 1))) ==
                ExpectedTrackPcm(m_disc, size_t(t)))
        << "track " << t + 1;
  QFile log(Out("Quillmere rip.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("QUILLMRE SIMULATED")) << text.toStdString();
  EXPECT_TRUE(text.contains("secure (paranoia")) << text.toStdString();
}

// A pre-emphasised track keeps its flag in the rip's cue sheet, from a drive and from an image.
TEST_F(CliSimulated, TheRipsCueSheetCarriesTheTracksFlags) {
  FixtureDisc disc = AudioDisc({1, 1});
  disc.tracks[1].flags = "PRE";
  const QString cue = Image("flags", disc);
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", cue);
  for (const QString& drive : {cue, kSimulated}) {
    SCOPED_TRACE(drive.toStdString());
    QDir(m_out).removeRecursively();
    const RunResult run = Exec({"rip", "-d", drive, "-f", "wav", "-o", m_out, "--no-lookup"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile sheet(Out("Quillmere rip.cue"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sheet.readAll());
    EXPECT_TRUE(text.contains("  TRACK 02 AUDIO\n    FLAGS PRE\n")) << text.toStdString();
    EXPECT_EQ(text.count("FLAGS"), 1);
  }
}

// --speed reaches a drive that takes it and the log says the speed in effect; an image takes none.
TEST_F(CliSimulated, TheReadSpeedAskedForIsLogged) {
  struct Case {
    const char* name;
    QString drive;
    QString speed;
    const char* note;  // the log's speed line
    bool warned;
  } const cases[] = {{"eight times", kSimulated, "8", "Read speed:          8x", false},
                     {"the fastest", kSimulated, "0", "Read speed:          48x", false},
                     {"an image", m_cue, "8", "Read speed:          not known", true}};
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run =
        Exec({"rip", "-d", c.drive, "-f", "wav", "-o", m_out, "--no-lookup", "--speed", c.speed});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile log(Out("Quillmere rip.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count("Read speed:"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(c.note)) << text.toStdString();
    EXPECT_EQ(run.err.contains("takes no read speed"), c.warned) << run.err.toStdString();
  }
}

TEST_F(CliSimulated, TheDrivesListAndInfoShowTheSimulatedDrive) {
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue);
  const RunResult drives = Exec({"drives"});
  ASSERT_EQ(drives.status, 0) << drives.err.toStdString();
  EXPECT_TRUE(drives.out.contains("/dev/quillmere-simulated\tQUILLMRE SIMULATED"))
      << drives.out.toStdString();
  const RunResult info = Exec({"info", "-d", kSimulated});
  ASSERT_EQ(info.status, 0) << info.err.toStdString();
  EXPECT_TRUE(info.out.contains("Track 03\tAudio\t00:02")) << info.out.toStdString();

  // An unusable spec is said, and the drive cannot be read.
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue + ";wobble");
  const RunResult bad = Exec({"info", "-d", kSimulated});
  EXPECT_NE(bad.status, 0);
  EXPECT_TRUE(bad.err.contains("unknown fault \"wobble\"")) << bad.err.toStdString();
}

// Hidden audio before track 1 and each track's flags, read from the image directly and through
// the simulated drive.
TEST_F(CliSimulated, InfoListsHiddenAudioAndTrackFlags) {
  FixtureDisc disc = AudioDisc({2, 1});
  disc.tracks[0].pregapSectors = 75;
  disc.tracks[1].flags = "PRE DCP";
  const QString cue = Image("hidden", disc);
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", cue);
  for (const QString& drive : {cue, kSimulated}) {
    SCOPED_TRACE(drive.toStdString());
    const RunResult text = Exec({"info", "-d", drive, "--no-lookup"});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(
        text.out.endsWith(QStringLiteral("Track 00\tHidden audio\t00:01\n"
                                         "Track 01\tAudio\t00:02\n"
                                         "Track 02\tAudio\t00:01\tpre-emphasis, copy "
                                         "permitted\n")))
        << text.out.toStdString();
    const RunResult json = Exec({"info", "-d", drive, "--json", "--no-lookup"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(root["htoa"]["sectors"].toInt(), 75);
    EXPECT_EQ(root["htoa"]["number"].toInt(), 0);
    const QJsonArray tracks = root["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_FALSE(tracks[0]["pre_emphasis"].toBool());
    EXPECT_TRUE(tracks[1]["pre_emphasis"].toBool());
    EXPECT_TRUE(tracks[1]["copy_permitted"].toBool());
    EXPECT_FALSE(tracks[1]["four_channel"].toBool());
  }
  // Without audio before track 1 there is no hidden track.
  const RunResult plain = Exec({"info", "-d", m_cue, "--json", "--no-lookup"});
  EXPECT_FALSE(QJsonDocument::fromJson(plain.out.toUtf8()).object().contains("htoa"));
}

}  // namespace
}  // namespace qm::test
