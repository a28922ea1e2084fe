// quillmere-rip on the simulated drive: the physical drive's path (libcdio, libcdio-paranoia)
// run on a generated image with the faults a real drive and disc have.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "clitest.h"
#include "fixtureids.h"

namespace qm::test {
namespace {

constexpr size_t kSampleBytes = 4;

class CliSimulated : public CliTest {
 protected:
  // Three tracks of 2, 1 and 12 seconds: sector 160 is the second track's sector 10. A cold
  // start reads the drive's cache's worth (892 sectors) at the disc's far end: the disc is long
  // enough that it does not reach sector 160.
  void SetUp() override {
    CliTest::SetUp();
    m_cue = Image("disc", AudioDisc({2, 1, 12}));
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
  int status;      // 1: a track is suspicious
  // The sector of the track nothing vouched for, -1 for none: the report gives its time.
  int suspiciousAt[3];
  int reads[3];         // whole reads of each track
  bool testDiffers[3];  // test and copy: the first read's CRC is not the file's
};

// How a track's file may differ from the disc's samples.
enum Change { kExact = -1, kDiffers = 0, kFirst30Silent = 1 };

// "m:ss.ff" as sectors.
int TimeSectors(const QString& time) {
  const QStringList parts = time.split(QRegularExpression("[:.]"));
  if (parts.size() != 3) return -1000;
  return (parts[0].toInt() * 60 + parts[1].toInt()) * 75 + parts[2].toInt();
}

TEST_F(CliSimulated, EachFaultEndsInTheFilesAndReportAsOnARealDrive) {
  const QStringList testCopy{"--read-mode", "test-copy"};
  const RipCase cases[] = {
      {"no fault", "", {}, {kExact, kExact, kExact}, 0, {-1, -1, -1}, {1, 1, 1}, {}},
      {"random bytes",
       ";random=0.02",
       {},
       {kExact, kExact, kExact},
       0,
       {-1, -1, -1},
       {1, 1, 1},
       {}},
      {"jitter is corrected and not suspicious",
       ";jitter=3",
       {},
       {kExact, kExact, kExact},
       0,
       {-1, -1, -1},
       {1, 1, 1},
       {}},
      {"a sticky sector changes the checksums",
       ";sticky=160",
       {},
       {kExact, kDiffers, kExact},
       0,
       {-1, -1, -1},
       {1, 1, 1},
       {}},
      {"a dead sector is suspicious, read again, and written",
       ";dead=160",
       {},
       {kExact, kDiffers, kExact},
       1,
       {-1, 10, -1},
       {1, 2, 1},
       {}},
      {"the offset corrected",
       ";offset=30",
       {"--offset", "-30"},
       {kFirst30Silent, kExact, kExact},
       0,
       {-1, -1, -1},
       {1, 1, 1},
       {}},
      {"slow reads", ";slow=1", {}, {kExact, kExact, kExact}, 0, {-1, -1, -1}, {1, 1, 1}, {}},
      {"test and copy of a clean disc",
       "",
       testCopy,
       {kExact, kExact, kExact},
       0,
       {-1, -1, -1},
       {2, 2, 2},
       {}},
      {"test and copy: a flaky sector makes the reads differ; a third read agrees",
       ";flaky=160",
       testCopy,
       {kExact, kExact, kExact},
       0,
       {-1, -1, -1},
       {2, 3, 2},
       {false, true, false}},
      {"test and copy: no retry leaves the flaky track unconfirmed",
       ";flaky=160",
       {"--read-mode", "test-copy", "--retries", "0"},
       {kExact, kExact, kExact},
       1,
       {-1, -1, -1},
       {2, 2, 2},
       {false, true, false}},
      {"test and copy: a dead sector reads the same twice but is suspicious",
       ";dead=160",
       testCopy,
       {kExact, kDiffers, kExact},
       1,
       {-1, 10, -1},
       {2, 2, 2},
       {}},
      {"burst: a dead sector is suspicious",
       ";dead=160",
       {"--read-mode", "burst"},
       {kExact, kDiffers, kExact},
       1,
       {-1, 10, -1},
       {1, 1, 1},
       {}},
  };
  for (const RipCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run = Rip(c.faults, c.extra);
    ASSERT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_EQ(run.err.contains("quillmere-rip: suspicious track 2:"), c.status == 1)
        << run.err.toStdString();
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
      EXPECT_EQ(track["reads"].toInt(), c.reads[t]);
      const QJsonArray times = track["suspicious"].toArray();
      EXPECT_EQ(track["suspicious_positions"].toInt(), times.size());
      if (c.suspiciousAt[t] < 0) {
        EXPECT_TRUE(times.isEmpty()) << QJsonDocument(track).toJson().toStdString();
      } else {
        ASSERT_FALSE(times.isEmpty());
        for (const QJsonValue& time : times)
          EXPECT_LE(std::abs(TimeSectors(time.toString()) - c.suspiciousAt[t]), 75)
              << time.toString().toStdString();
      }
      const bool testCopied = c.reads[t] >= 2 && c.extra.contains("test-copy");
      ASSERT_EQ(track.contains("test_crc32"), testCopied);
      if (testCopied) {
        EXPECT_EQ(track["test_crc32"] != track["crc32"], c.testDiffers[t]);
      }
    }
  }
}

// With the disc's checksums served, a sticky sector's track is not accurate and the others are.

TEST_F(CliSimulated, TheDatabaseJudgesWhatTheDriveGave) {
  ArServer server;
  m_env.insert("QUILLMERE_ACCURATERIP_URL", server.BaseUrl());
  std::vector<DbTrack> entry;
  for (size_t t = 0; t < 3; ++t) {
    const ReferenceSums sums =
        ComputeReference(ExpectedTrackPcm(m_disc, t), t == 0, t + 1 == m_disc.tracks.size());
    entry.push_back({4, sums.v2});
  }
  server.Answer("/db/" + IdsOf(m_disc).ArPath(), {200, DbEntry(IdsOf(m_disc), entry)});
  const RunResult run = Rip(";sticky=160");
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray tracks = QJsonDocument::fromJson(run.out.toUtf8())["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 3) << run.out.toStdString();
  const char* want[] = {"accurate", "not_accurate", "accurate"};
  for (int t = 0; t < 3; ++t)
    EXPECT_EQ(tracks[t]["accuraterip"]["status"].toString(), want[t]) << t;
  QFile log(Out("Quillmere rip.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Not accurately ripped: track 2"));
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
  EXPECT_TRUE(info.out.contains("Track 03\tAudio\t00:12")) << info.out.toStdString();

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
