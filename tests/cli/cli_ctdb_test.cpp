// quillmere-rip's check of the whole disc against the CUETools database served on 127.0.0.1:
// each kind of answer in the JSON report, the summary and the log's own section, the tracks the
// database confirms where AccurateRip knows nothing, nothing sent with lookups off or for a part
// of the disc, the parity kept beside the rip, and a damaged sector on the simulated drive that
// --repair corrects.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ardbfile.h"
#include "arreference.h"
#include "clitest.h"
#include "disccrc.h"
#include "fakehttpserver.h"
#include "fixtureids.h"
#include "parityencoder.h"
#include "parityfile.h"

namespace qm::test {
namespace {

// Three tracks of 2, 1 and 2 seconds (375 sectors); sector 160 is the second track's tenth.
constexpr char kToc[] = "0:150:225:375";

enum class Answer { Match, Empty, Malformed };

class CliCtdb : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    m_cue = Image("disc", AudioDisc({2, 1, 2}));
    // AccurateRip knows no disc there; the disc lookups find nothing either.
    m_env.insert("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl() + "/ar");
    m_env.insert("QUILLMERE_CTDB_URL", m_server.BaseUrl() + "/ctdb");
  }

  std::vector<uint8_t> DiscPcm() const {
    std::vector<uint8_t> all;
    for (size_t t = 0; t < 3; ++t) {
      const std::vector<uint8_t> pcm = ExpectedTrackPcm(m_disc, t);
      all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
  }
  ctdb::Layout DiscLayout() const {
    return ctdb::Layout::ForSamples(DiscPcm().size() / 4, nullptr).value();
  }
  uint32_t DiscCrc() const {
    ctdb::DiscCrc crc(DiscLayout());
    const std::vector<uint8_t> pcm = DiscPcm();
    crc.Add(pcm.data(), pcm.size());
    return crc.Crc(0).value();
  }
  QByteArray ParityFile() const {
    ctdb::ParityEncoder parity(DiscLayout());
    const std::vector<uint8_t> pcm = DiscPcm();
    parity.Add(pcm.data(), pcm.size());
    return ctdb::ParityFileBytes(parity.Bytes(), DiscCrc());
  }

  HttpResponse Lookup() const {
    switch (m_answer) {
      case Answer::Match:
        return {200,
                QStringLiteral("<ctdb xmlns=\"http://db.cuetools.net/ns/mmd-1.0#\"><entry "
                               "confidence=\"4\" crc32=\"%1\" hasparity=\"/ctdb/parity/1\" "
                               "id=\"1\" npar=\"8\" parity=\"\" stride=\"5880\" toc=\"%2\"/>"
                               "</ctdb>")
                    .arg(DiscCrc(), 8, 16, QLatin1Char('0'))
                    .arg(QLatin1String(kToc))
                    .toUtf8(),
                "text/xml"};
      case Answer::Empty: return {200, "<ctdb/>", "text/xml"};
      case Answer::Malformed: return {200, "<ctdb><entry crc32=", "text/xml"};
    }
    return {500, "no"};
  }

  int LookupCount() const {
    int count = 0;
    for (const HttpRequest& r : m_server.Requests())
      if (r.Path() == "/ctdb/lookup2.php") ++count;
    return count;
  }

  RunResult Rip(const QString& drive, const QStringList& extra) {
    return Exec(QStringList{"rip", "-d", drive, "-f", "wav", "-o", m_out, "--json"} + extra);
  }

  QString Log() const {
    QFile file(Out("Quillmere rip.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Each track's sums from the image's true samples.
  std::vector<ReferenceSums> TrueSums() const {
    std::vector<ReferenceSums> truth;
    for (size_t t = 0; t < 3; ++t)
      truth.push_back(ComputeReference(ExpectedTrackPcm(m_disc, t), t == 0, t == 2));
    return truth;
  }
  // AccurateRip holds track 2's true sums only (v2, confidence 3): tracks 1 and 3 are left to
  // the CUETools database.
  void AccurateRipKnowsTrack2() {
    const std::vector<ReferenceSums> truth = TrueSums();
    const verify::DiscIds ids = IdsOf(m_disc);
    m_accurateRip = {QStringLiteral("/ar/") + ids.ArPath(),
                     DbEntry(ids, {{3, truth[0].v2 ^ 1}, {3, truth[1].v2}, {3, truth[2].v2 ^ 1}})};
  }
  int AccurateRipCount() const {
    int count = 0;
    for (const HttpRequest& r : m_server.Requests())
      if (r.target == m_accurateRip.first.toUtf8()) ++count;
    return count;
  }

  QString m_cue;
  Answer m_answer = Answer::Match;
  std::pair<QString, QByteArray> m_accurateRip;  // the one disc AccurateRip knows, when set
  FakeHttpServer m_server{[this](const HttpRequest& r) {
    if (r.Path() == "/ctdb/lookup2.php") return Lookup();
    if (!m_accurateRip.first.isEmpty() && r.target == m_accurateRip.first.toUtf8())
      return HttpResponse{200, m_accurateRip.second, "application/octet-stream"};
    if (r.target == "/ctdb/parity/1")
      return HttpResponse{200, ParityFile(), "application/octet-stream"};
    return HttpResponse{404, "Not Found"};
  }};
};

struct VerdictCase {
  const char* name;
  Answer answer;
  QStringList extra;
  const char* status;  // the JSON's ctdb.status
  int entries;
  bool confirmed;      // every track confirmed by CTDB
  const char* logged;  // a part of the log's CTDB section
  int lookups;         // requests of the database's lookup
  bool kept;           // the parity file beside the rip
};

TEST_F(CliCtdb, EachAnswerGivesItsVerdictInTheReportAndLog) {
  const VerdictCase cases[] = {
      {"a served entry that matches",
       Answer::Match,
       {},
       "accurate",
       1,
       true,
       "  Result:          CTDB: accurately ripped (confidence 4)\n",
       1,
       false},
      {"an entry of a pressing at another offset",
       Answer::Match,
       {"--offset", "30"},
       "accurate",
       1,
       true,
       "  Pressing offset: ",
       1,
       false},
      {"not in database",
       Answer::Empty,
       {},
       "not_in_database",
       0,
       false,
       "  Result:          CTDB: not in database\n",
       1,
       false},
      {"a malformed answer",
       Answer::Malformed,
       {},
       "not_verified",
       0,
       false,
       "  Result:          CTDB: not verified: ",
       1,
       false},
      {"lookups off",
       Answer::Match,
       {"--no-lookup"},
       "not_verified",
       0,
       false,
       "  Result:          CTDB: not verified: ",
       0,
       false},
      {"a part of the disc",
       Answer::Match,
       {"-t", "2"},
       "not_verified",
       0,
       false,
       "CTDB: not verified: not every track of the disc was ripped",
       0,
       false},
      {"the parity kept",
       Answer::Match,
       {"--keep-parity"},
       "accurate",
       1,
       true,
       "CTDB: accurately ripped",
       1,
       true},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    m_answer = c.answer;
    const int before = m_server.RequestCount();
    const int lookupsBefore = LookupCount();
    const RunResult run = Rip(m_cue, c.extra);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject ctdb = root["ctdb"].toObject();
    EXPECT_EQ(ctdb["status"].toString(), QLatin1String(c.status)) << run.out.toStdString();
    EXPECT_EQ(ctdb["entries"].toInt(), c.entries);
    EXPECT_EQ(ctdb["differing_samples"].toInt(), 0);
    EXPECT_EQ(ctdb["confidence"].toInt(), c.status == QLatin1String("accurate") ? 4 : 0);
    for (const QJsonValue& track : root["tracks"].toArray()) {
      EXPECT_EQ(track["accuraterip"]["status"].toString(),
                c.extra.contains("--no-lookup") ? "not_verified" : "not_in_database");
      EXPECT_EQ(track["confirmed_by_ctdb"].toBool(), c.confirmed);
    }
    EXPECT_EQ(root["summary"].toString().contains("confirmed by CTDB"), c.confirmed)
        << root["summary"].toString().toStdString();
    EXPECT_NE(run.err.indexOf(QStringLiteral("CTDB: ")), -1);
    const QString log = Log();
    EXPECT_NE(log.indexOf(QLatin1String("\nCTDB\n  TOC id:          ")), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QLatin1String(c.logged)), -1) << log.toStdString();
    EXPECT_EQ(log.contains(QLatin1String("  CTDB:            confirmed by CTDB\n")), c.confirmed);
    EXPECT_EQ(LookupCount() - lookupsBefore, c.lookups);
    if (c.extra.contains("--no-lookup")) {
      EXPECT_EQ(m_server.RequestCount(), before) << "nothing is sent with lookups off";
    }
    QFile kept(Out(QString::fromLatin1(ctdb::kKeptParityName)));
    ASSERT_EQ(kept.exists(), c.kept);
    if (c.kept) {
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_TRUE(kept.readAll() == ParityFile());
    }
  }
}

// Stereo samples in which two PCM runs of the same length differ.
int DifferingSamples(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int count = 0;
  for (size_t i = 0; i + 4 <= std::min(a.size(), b.size()); i += 4)
    count += !std::equal(a.begin() + long(i), a.begin() + long(i + 4), b.begin() + long(i));
  return count;
}

struct DamageCase {
  const char* name;
  QStringList extra;
  bool repaired;       // the files are the disc's afterwards
  const char* said;    // a part of standard error
  const char* logged;  // a part of the log; %1 is the count of differing samples
};

// A sticky sector in track 2: without --repair the rip, its log and its report keep the damaged
// read; with it, they describe the corrected files, judged again by the answers already had.
TEST_F(CliCtdb, ADamagedSectorIsRepairedExactlyWhenAsked) {
  const DamageCase cases[] = {
      {"no repair asked, nor parity kept of a damaged rip",
       {"--keep-parity"},
       false,
       "parity not kept: the rip differs",
       "  Result:          CTDB: differs in %1 samples, can be repaired\n"},
      {"--repair, the parity of the repaired files kept",
       {"--repair", "--keep-parity"},
       true,
       "All tracks accurately ripped (confirmed by CTDB: tracks 1, 3)",
       "  Repaired:        Track 2: %1 samples corrected (0:00.10 to 0:00.10)\n"},
  };
  const std::vector<ReferenceSums> truth = TrueSums();
  AccurateRipKnowsTrack2();
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue + ";sticky=160");
  int damaged = 0;  // samples of track 2 the rip without repair got wrong
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run = Rip(QStringLiteral("/dev/quillmere-simulated"), c.extra);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject ctdbJson = root["ctdb"].toObject();
    EXPECT_EQ(ctdbJson["status"].toString(), c.repaired ? "accurate" : "repairable")
        << run.out.toStdString();
    EXPECT_EQ(ctdbJson["confidence"].toInt(), c.repaired ? 4 : 0);
    EXPECT_EQ(ctdbJson["repaired"].toBool(), c.repaired);
    EXPECT_NE(run.err.indexOf(QLatin1String(c.said)), -1) << run.err.toStdString();
    const std::vector<uint8_t> read = WaveData(Out("TRACK2.WAV"));
    const int differing = DifferingSamples(read, ExpectedTrackPcm(m_disc, 1));
    if (c.repaired) {
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(ctdbJson["differing_samples"].toInt(), 0);
    } else {
      EXPECT_GT(differing, 0);
      EXPECT_EQ(ctdbJson["differing_samples"].toInt(), differing);
      damaged = differing;
    }
    // The repair corrects as many samples as the rip without it found wrong.
    const QString log = Log();
    EXPECT_NE(log.indexOf(QString::fromLatin1(c.logged).arg(damaged)), -1) << log.toStdString();
    EXPECT_EQ(log.contains(QStringLiteral("CTDB: accurately ripped (confidence 4)")), c.repaired);
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE("track " + std::to_string(t + 1));
      const QJsonObject track = root["tracks"][t].toObject();
      const ReferenceSums want =
          t == 1 && !c.repaired ? ComputeReference(read, false, false) : truth[size_t(t)];
      EXPECT_EQ(track["crc32"].toString().toUInt(nullptr, 16), want.crc);
      EXPECT_EQ(track["accuraterip_v1"].toString().toUInt(nullptr, 16), want.v1);
      EXPECT_EQ(track["accuraterip_v2"].toString().toUInt(nullptr, 16), want.v2);
      EXPECT_NE(log.indexOf(QStringLiteral("%1").arg(want.crc, 8, 16, QLatin1Char('0')).toUpper()),
                -1)
          << log.toStdString();
      const bool accurate = t == 1 && c.repaired;
      EXPECT_EQ(track["accuraterip"]["status"].toString(), accurate ? "accurate" : "not_accurate");
      // Tracks 1 and 3 match the database's copy whether or not track 2 was repaired.
      EXPECT_EQ(track["confirmed_by_ctdb"].toBool(), t != 1);
    }
    EXPECT_EQ(QDir(m_out).entryList({"*.damaged", "*.tmp*", ".*"}, QDir::Files | QDir::Hidden),
              QStringList());
    // A repaired rip keeps its parity, which is the disc's true one; a damaged one keeps none.
    QFile kept(Out(QString::fromLatin1(ctdb::kKeptParityName)));
    EXPECT_EQ(kept.open(QIODevice::ReadOnly), c.repaired);
    if (c.repaired) {
      EXPECT_EQ(kept.readAll(), ParityFile());
    }
    // The log's checksum holds for the log as it now is.
    const RunResult check = Exec({"check-log", Out("Quillmere rip.log")});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
  }
  // The database was asked once a rip: the repaired files were judged by the answer had.
  EXPECT_EQ(LookupCount(), 2);
}

struct LaterRepairCase {
  const char* name;
  QStringList extra;    // of the repair command
  const char* result;   // track 2's AccurateRip result in the log afterwards
  bool confirmed;       // track 2's block says "confirmed by CTDB"
  const char* ctdb;     // the CTDB section's result
  int accurateRip;      // AccurateRip's requests, of the rip and the repair
  const char* summary;  // the log's last line before its checksum
};

// The damaged rip repaired later by the repair command: its log, whose checksum still holds,
// gives the repaired files' checksums and what the databases say of them now.
TEST_F(CliCtdb, ARepairAfterTheRipUpdatesItsLog) {
  const LaterRepairCase cases[] = {
      {"the database's parity, AccurateRip asked again",
       {},
       "accurately ripped (confidence 3, v2)",
       false,
       "CTDB: accurately ripped (confidence 4)",
       2,
       "All tracks accurately ripped (confirmed by CTDB: tracks 1, 3)"},
      {"a parity file, nothing sent",
       {"--no-lookup", "--parity", "parity.ctdb"},
       "not verified: the file was repaired after the rip",
       false,
       "CTDB: repaired from a kept parity file",
       1,
       "Not accurately ripped: track 2 (not verified); confirmed by CTDB: tracks 1, 3"},
  };
  AccurateRipKnowsTrack2();
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", m_cue + ";sticky=160");
  auto hex = [](uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')); };
  const ReferenceSums truth = TrueSums()[1];
  for (const LaterRepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const int askedBefore = AccurateRipCount();
    ASSERT_EQ(Rip(QStringLiteral("/dev/quillmere-simulated"), {}).status, 0);
    const ReferenceSums damaged = ComputeReference(WaveData(Out("TRACK2.WAV")), false, false);
    ASSERT_NE(damaged.crc, truth.crc);
    ASSERT_TRUE(Log().contains(hex(damaged.crc).toUpper()));
    QFile parity(Out("parity.ctdb"));
    ASSERT_TRUE(parity.open(QIODevice::WriteOnly) && parity.write(ParityFile()) > 0);
    parity.close();

    QStringList args{"repair", Out("Quillmere rip.cue")};
    for (const QString& a : c.extra) args << (a.endsWith(".ctdb") ? Out(a) : a);
    const RunResult repair = Exec(args);
    ASSERT_EQ(repair.status, 0) << repair.err.toStdString();
    EXPECT_EQ(DifferingSamples(WaveData(Out("TRACK2.WAV")), ExpectedTrackPcm(m_disc, 1)), 0);
    const QString log = Log();
    const int track2 = log.indexOf(QLatin1String("\nTrack 02\n"));
    const QString block = log.mid(track2, log.indexOf(QLatin1String("\nTrack 03\n")) - track2);
    auto line = [](const char* label, const QString& value) {
      return QStringLiteral("  %1 %2\n").arg(QLatin1String(label), -16).arg(value);
    };
    for (const QString& want :
         {line("CRC32:", hex(truth.crc).toUpper()), line("AccurateRip v1:", hex(truth.v1)),
          line("AccurateRip v2:", hex(truth.v2)), line("Result:", QLatin1String(c.result))})
      EXPECT_TRUE(block.contains(want)) << want.toStdString() << block.toStdString();
    EXPECT_EQ(block.contains(line("CTDB:", QStringLiteral("confirmed by CTDB"))), c.confirmed)
        << block.toStdString();
    EXPECT_FALSE(log.contains(hex(damaged.crc).toUpper())) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("can be repaired"))) << log.toStdString();
    EXPECT_TRUE(log.contains(line("Result:", QLatin1String(c.ctdb)) +
                             QStringLiteral("  Repaired:        Track 2: ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(line("CRC:", hex(DiscCrc()))));
    EXPECT_TRUE(log.contains(QStringLiteral("\n%1\nLog checksum: ").arg(QLatin1String(c.summary))))
        << log.toStdString();
    EXPECT_EQ(AccurateRipCount() - askedBefore, c.accurateRip);
    const RunResult check = Exec({"check-log", Out("Quillmere rip.log")});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
  }
}

}  // namespace
}  // namespace qm::test
