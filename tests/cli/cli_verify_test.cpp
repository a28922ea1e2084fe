// quillmere-rip proving its rips: checksums against a reference written here, results from a
// database served on 127.0.0.1 by the test, read offsets on an image, the disc ids, and the rip
// log and cue sheet of a CD-TEXT disc opened again as a disc.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "cregister.h"
#include "discfixture.h"
#include "discids.h"
#include "riptool.h"
#include "settingvalues.h"

namespace {

using qm::test::AudioDisc;
using qm::test::FixtureDisc;

struct ToolRun {
  int status = -1;
  QString out, err;
  QJsonObject json;
};

// The disc's ids, recomputed here from the fixture's layout: tracks back to back from sector 0.
// The SHA-1 of each audio track's start after the first and of the audio's end, relative to the
// first audio track, as 8 hex digits each, padded with "0" to 800 characters, in base64 with
// ".", "_" and "-" for "+", "/" and "=".
QString CtdbIdOf(const FixtureDisc& disc) {
  QByteArray text;
  uint32_t start = 0, first = 0;
  bool seenAudio = false;
  for (const auto& t : disc.tracks) {
    start += t.pregapSectors;
    if (!t.data && seenAudio)
      text += QByteArray::number(start - first, 16).toUpper().rightJustified(8, '0');
    if (!t.data && !seenAudio) first = start;
    seenAudio = seenAudio || !t.data;
    start += t.sectors;
  }
  text += QByteArray::number(start - first, 16).toUpper().rightJustified(8, '0');
  QByteArray id =
      QCryptographicHash::hash(text.leftJustified(800, '0'), QCryptographicHash::Sha1).toBase64();
  return QString::fromLatin1(id.replace('+', '.').replace('/', '_').replace('=', '-'));
}

qm::verify::DiscIds IdsOf(const FixtureDisc& disc) {
  qm::verify::DiscIds ids;
  uint32_t start = 0, digits = 0, place = 0;
  for (const auto& t : disc.tracks) {
    start += t.pregapSectors;
    for (uint32_t s = (start + 150) / 75; s > 0; s /= 10) digits += s % 10;
    if (!t.data) {
      ++place;
      ids.id1 += start;
      ids.id2 += std::max<uint32_t>(start, 1) * place;
    }
    start += t.sectors;
  }
  ids.audioTracks = int(place);
  ids.id1 += start;
  ids.id2 += start * (place + 1);
  const uint32_t first = disc.tracks[0].pregapSectors;
  ids.cddb = (digits % 255) << 24 | ((start + 150) / 75 - (first + 150) / 75) << 8 |
             uint32_t(disc.tracks.size());
  return ids;
}

class CliVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"})
      m_env.insert(v, QString::fromStdString(m_dir.File(v)));
    m_env.insert("QUILLMERE_AUDIO_OUTPUT", "null");
    m_env.insert("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl());
    m_env.remove("QUILLMERE_DISC_IMAGES");
  }

  QString Image(const std::string& name, const FixtureDisc& disc) {
    m_disc = disc;
    return QString::fromStdString(qm::test::WriteFixture(m_dir.path(), name, disc).cuePath);
  }

  // Runs the tool while this thread's event loop serves the test's database.
  ToolRun Exec(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(m_env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    p.start(qm::test::RipToolPath(), args);
    if (!p.waitForStarted()) return {};
    loop.exec();
    ToolRun r;
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    return r;
  }

  ToolRun Rip(const QString& cue, QStringList extra = {}) {
    return Exec(QStringList{"rip", "-d", cue, "-f", "wav", "-o", m_out, "--json"} + extra);
  }

  std::vector<uint8_t> WaveData(const QString& name) const {
    auto bytes = qm::test::ReadFileBytes((m_out + '/' + name).toStdString());
    return bytes.size() < 44 ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
  }

  qm::test::ReferenceSums Reference(size_t index) const {
    return qm::test::ComputeReference(qm::test::ExpectedTrackPcm(m_disc, index), index == 0,
                                      index + 1 == m_disc.tracks.size());
  }

  // Serves a database file with one entry per version for the disc.
  void ServeDatabase(const std::vector<qm::test::DbTrack>& v1,
                     const std::vector<qm::test::DbTrack>& v2) {
    const qm::verify::DiscIds ids = IdsOf(m_disc);
    m_server.Answer("/db/" + ids.ArPath(),
                    {200, qm::test::DbEntry(ids, v1) + qm::test::DbEntry(ids, v2)});
  }

  qm::test::TempDir m_dir;
  qm::test::ArServer m_server;
  QProcessEnvironment m_env;
  FixtureDisc m_disc;
  QString m_out = QString::fromStdString(m_dir.File("out"));
};

TEST_F(CliVerify, ChecksumsEqualTheReferenceAndTheDatabaseConfirmsThem) {
  const QString cue = Image("disc", AudioDisc({7, 1, 7}));
  const auto r1 = Reference(0), r2 = Reference(1), r3 = Reference(2);
  // Track 1 known by v1 only, track 2 by v2 only, track 3 with another checksum.
  ServeDatabase({{5, r1.v1, r1.frame450}, {5, r2.v1 ^ 1}, {5, r3.v1 ^ 1}},
                {{9, r1.v2 ^ 1}, {9, r2.v2}, {9, r3.v2 ^ 1}});
  const ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray tracks = run.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 3);
  struct Want {
    const char* status;
    int confidence, version, v1, v2;
    qm::test::ReferenceSums sums;
  } want[] = {
      {"accurate", 5, 1, 5, 0, r1}, {"accurate", 9, 2, 0, 9, r2}, {"not_accurate", 9, 0, 0, 0, r3}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject t = tracks[i].toObject();
    EXPECT_EQ(t["number"].toInt(), i + 1);
    EXPECT_EQ(t["file"].toString(), QStringLiteral("TRACK%1.WAV").arg(i + 1));
    EXPECT_EQ(t["result"].toString(), "written");
    EXPECT_EQ(t["crc32"].toString().toUInt(nullptr, 16), want[i].sums.crc) << i;
    EXPECT_EQ(t["accuraterip_v1"].toString().toUInt(nullptr, 16), want[i].sums.v1) << i;
    EXPECT_EQ(t["accuraterip_v2"].toString().toUInt(nullptr, 16), want[i].sums.v2) << i;
    const QJsonObject ar = t["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), want[i].status) << i;
    EXPECT_EQ(ar["confidence"].toInt(), want[i].confidence) << i;
    EXPECT_EQ(ar["version"].toInt(), want[i].version) << i;
    EXPECT_EQ(ar["confidence_v1"].toInt(), want[i].v1) << i;
    EXPECT_EQ(ar["confidence_v2"].toInt(), want[i].v2) << i;
    EXPECT_EQ(ar["pressing_offset"].toInt(), 0) << i;
  }
  EXPECT_EQ(run.json["accuraterip_disc_id"].toString(), IdsOf(m_disc).ArDiscId());
  EXPECT_EQ(run.json["cddb_id"].toString(), IdsOf(m_disc).CddbText());
  EXPECT_EQ(m_server.Requests().size(), 1) << "one request per disc";
  // Each result is printed as its track ends, then the summary.
  EXPECT_TRUE(run.err.contains("Track 1 CRC32")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("accurately ripped (confidence 9, v2)"));
  EXPECT_TRUE(run.err.contains("Not accurately ripped: track 3 (✗)"));
  EXPECT_TRUE(QFile::exists(m_out + "/Quillmere rip.log"));
  EXPECT_TRUE(QFile::exists(m_out + "/Quillmere rip.cue"));
}

TEST_F(CliVerify, AllTracksAccurateSaysSoInTheLog) {
  const QString cue = Image("disc", AudioDisc({1, 2}));
  const auto r1 = Reference(0), r2 = Reference(1);
  ServeDatabase({{3, r1.v1}, {3, r2.v1}}, {{4, r1.v2}, {4, r2.v2}});
  const ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("\nAll tracks accurately ripped\nLog checksum: "))
      << text.toStdString();
  // A v1 entry of 3 and a v2 entry of 4 count the same rips: 4, not 7.
  EXPECT_TRUE(text.contains("accurately ripped (confidence 4, v2; v1 confidence 3)"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Confidence:      v1 3, v2 4")) << text.toStdString();
  EXPECT_EQ(run.json["summary"].toString(), "All tracks accurately ripped");
  const QJsonObject ar = run.json["tracks"].toArray()[1].toObject()["accuraterip"].toObject();
  EXPECT_EQ(ar["confidence"].toInt(), 4);
  EXPECT_EQ(ar["confidence_v1"].toInt(), 3);
  EXPECT_EQ(ar["confidence_v2"].toInt(), 4);
}

// Another pressing of the disc: the database's entries hold the same audio shifted. The entries
// here are summed by the test's reference over the disc's samples shifted by the pressing's
// offset (silence beyond the disc's ends).
TEST_F(CliVerify, AnotherPressingIsFoundWithinTheOffsetSearch) {
  const QString cue = Image("disc", AudioDisc({7, 6.5, 7}));
  std::vector<uint8_t> disc;
  std::vector<size_t> starts;
  for (size_t t = 0; t < m_disc.tracks.size(); ++t) {
    starts.push_back(disc.size());
    const auto pcm = qm::test::ExpectedTrackPcm(m_disc, t);
    disc.insert(disc.end(), pcm.begin(), pcm.end());
  }
  auto pressing = [&](int offset) {
    std::vector<qm::test::DbTrack> entry;
    for (size_t t = 0; t < starts.size(); ++t) {
      const size_t end = t + 1 < starts.size() ? starts[t + 1] : disc.size();
      std::vector<uint8_t> pcm(end - starts[t], 0);
      for (size_t b = 0; b < pcm.size(); ++b) {
        const int64_t at = int64_t(starts[t] + b) + int64_t(offset) * 4;
        if (at >= 0 && at < int64_t(disc.size())) pcm[b] = disc[size_t(at)];
      }
      const auto sums = qm::test::ComputeReference(pcm, t == 0, t + 1 == starts.size());
      entry.push_back({uint8_t(offset > 0 ? 8 : 5), sums.v2, sums.frame450});
    }
    return entry;
  };
  auto plus30 = pressing(30), minus588 = pressing(-588);
  plus30[2].confidence = 0;  // the +30 pressing's entry knows tracks 1 and 2
  const qm::verify::DiscIds ids = IdsOf(m_disc);
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, plus30) + qm::test::DbEntry(ids, minus588)});
  const ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray tracks = run.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 3);
  const struct { int confidence, offset; } want[] = {{8, 30}, {8, 30}, {5, -588}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject ar = tracks[i].toObject()["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), "accurate") << i;
    EXPECT_EQ(ar["confidence"].toInt(), want[i].confidence) << i;
    EXPECT_EQ(ar["pressing_offset"].toInt(), want[i].offset) << i;
    EXPECT_EQ(ar["confidence_v1"].toInt(), 0) << i;
    EXPECT_EQ(ar["confidence_v2"].toInt(), 0) << i;
  }
  EXPECT_TRUE(run.err.contains("accurately ripped (confidence 8; pressing offset +30)"))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("accurately ripped (confidence 5; pressing offset -588)"));
  const QString summary =
      "All tracks accurately ripped (pressing offset +30: tracks 1, 2; pressing offset -588: "
      "track 3)";
  EXPECT_EQ(run.json["summary"].toString(), summary);
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("Pressing offset: -588 samples")) << text.toStdString();
  EXPECT_TRUE(text.contains('\n' + summary + "\nLog checksum: ")) << text.toStdString();

  // Read 2000 samples late, the pressings lie 1970 and 2588 samples earlier in the rip; the
  // nearer one is named where both match.
  const ToolRun late = Rip(cue, {"--offset", "2000"});
  ASSERT_EQ(late.status, 0) << late.err.toStdString();
  const QJsonArray lateTracks = late.json["tracks"].toArray();
  ASSERT_EQ(lateTracks.size(), 3);
  const int lateWant[] = {-1970, -1970, -2588};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject ar = lateTracks[i].toObject()["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), "accurate") << i;
    EXPECT_EQ(ar["pressing_offset"].toInt(), lateWant[i]) << i;
  }
}

TEST_F(CliVerify, ServerProblemsLeaveTheRipIntact) {
  using Endless = qm::test::HttpResponse::Endless;
  qm::test::ArServer elsewhere;
  struct Case {
    const char* name;
    qm::test::HttpAnswer answer;
    const char* status;
    QString reason;  // how the track's reason begins
  } cases[] = {
      {"not_found", {404, "missing"}, "not_in_database", {}},
      {"truncated", {200, QByteArray(20, '\x02')}, "not_verified", "AccurateRip file"},
      {"never_answers", {200, {}, true}, "not_verified", "no answer within 5 s"},
      {"endless",
       {.status = 200, .endless = Endless::Chunked},
       "not_verified",
       "the server sent an answer larger than 4 MB"},
      {"redirected elsewhere",
       {.status = 302, .location = elsewhere.BaseUrl().toLatin1()},
       "not_verified",
       "the server redirected to another server (" + elsewhere.BaseUrl() + "), not followed"}};
  const QString cue = Image("disc", AudioDisc({1}));
  for (const Case& c : cases) {
    m_server.Answer("/db/" + IdsOf(m_disc).ArPath(), c.answer);
    const ToolRun run = Rip(cue);
    ASSERT_EQ(run.status, 0) << c.name << run.err.toStdString();
    const QJsonObject ar = run.json["tracks"].toArray()[0].toObject()["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), c.status) << c.name;
    EXPECT_TRUE(ar["reason"].toString().startsWith(c.reason))
        << c.name << ": " << ar["reason"].toString().toStdString();
    EXPECT_TRUE(WaveData("TRACK1.WAV") == qm::test::ExpectedTrackPcm(m_disc, 0)) << c.name;
    EXPECT_TRUE(QFile::exists(m_out + "/Quillmere rip.log")) << c.name;
  }
  EXPECT_TRUE(elsewhere.Requests().isEmpty());
}

// With online lookups off (--no-lookup, or the window's saved setting) nothing at all is sent:
// not even the database that would have confirmed the rip is asked, and each track says why.
TEST_F(CliVerify, LookupsOffSendNothingAndEachTrackSaysWhyItIsNotVerified) {
  const QString cue = Image("disc", AudioDisc({1, 2}));
  const auto r1 = Reference(0), r2 = Reference(1);
  ServeDatabase({{3, r1.v1}, {3, r2.v1}}, {{4, r1.v2}, {4, r2.v2}});
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl("musicbrainz"));
  m_env.insert("QUILLMERE_GNUDB_URL", m_server.BaseUrl("gnudb"));
  const struct {
    const char* name;
    QStringList extra;
    const char* savedLookup;  // the saved "Lookup Online" value, or none
  } cases[] = {{"--no-lookup", {"--no-lookup"}, nullptr}, {"setting off", {}, "False"}};
  for (const auto& c : cases) {
    if (c.savedLookup) {
      qputenv("XDG_CONFIG_HOME", m_env.value("XDG_CONFIG_HOME").toUtf8());
      ASSERT_TRUE(qm::settings::CRegister().REGSaveSetting(
          qm::reg::HKEY_LOCAL_MACHINE, qm::settings::kSettingsKey, qm::settings::kLookupOnlineValue,
          c.savedLookup));
      qunsetenv("XDG_CONFIG_HOME");
    }
    const ToolRun run = Rip(cue, c.extra);
    ASSERT_EQ(run.status, 0) << c.name << run.err.toStdString();
    EXPECT_TRUE(m_server.Requests().isEmpty()) << c.name << ": " << m_server.Requests().size();
    EXPECT_EQ(run.json["database"].toString(), "not verified: online lookups are off") << c.name;
    const QJsonArray tracks = run.json["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2) << c.name;
    for (const QJsonValue& t : tracks) {
      const QJsonObject ar = t.toObject()["accuraterip"].toObject();
      EXPECT_EQ(ar["status"].toString(), "not_verified") << c.name;
      EXPECT_EQ(ar["reason"].toString(), "online lookups are off") << c.name;
    }
    EXPECT_EQ(run.err.count("not verified: online lookups are off"), 2) << run.err.toStdString();
    QFile log(m_out + "/Quillmere rip.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
    const QString text = QString::fromUtf8(log.readAll());
    // The disc's line and each track's result.
    EXPECT_EQ(text.count("not verified: online lookups are off"), 3) << text.toStdString();
  }
}

TEST_F(CliVerify, OffsetShiftsTheSamplesWithSilenceAtTheDiscEnds) {
  const QString cue = Image("disc", AudioDisc({1, 1}));
  std::vector<uint8_t> disc = qm::test::ExpectedTrackPcm(m_disc, 0);
  const auto second = qm::test::ExpectedTrackPcm(m_disc, 1);
  disc.insert(disc.end(), second.begin(), second.end());
  const size_t length = second.size();
  for (int offset : {6, -6}) {
    const ToolRun run = Rip(cue, {"--offset", QString::number(offset)});
    ASSERT_EQ(run.status, 0) << offset << run.err.toStdString();
    EXPECT_EQ(run.json["read_offset"].toInt(), offset);
    for (size_t t = 0; t < 2; ++t) {
      std::vector<uint8_t> want(length, 0);
      for (size_t b = 0; b < length; ++b) {
        const int64_t at = int64_t(t * length + b) + offset * 4;
        if (at >= 0 && at < int64_t(disc.size())) want[b] = disc[at];
      }
      EXPECT_TRUE(WaveData(QStringLiteral("TRACK%1.WAV").arg(t + 1)) == want)
          << "offset " << offset << " track " << t + 1;
    }
  }
  EXPECT_EQ(Rip(cue, {"--offset", "50000"}).status, 2);
}

TEST_F(CliVerify, JsonReportCarriesTheDiscsCatalogAndIsrcs) {
  FixtureDisc disc = AudioDisc({1, 1});
  disc.catalog = "0724384260927";
  disc.tracks[1].isrc = "GBAYE6700149";
  const QString cue = Image("codes", disc);
  ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.json["catalog"].toString(), "0724384260927");
  const QJsonArray tracks = run.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 2);
  EXPECT_FALSE(tracks[0].toObject().contains("isrc"));
  EXPECT_EQ(tracks[1].toObject()["isrc"].toString(), "GBAYE6700149");

  run = Rip(Image("plain", AudioDisc({1})));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_FALSE(run.json.contains("catalog"));
}

TEST_F(CliVerify, InfoJsonGivesTheDiscIds) {
  FixtureDisc disc = AudioDisc({2, 1, 3});
  disc.tracks[0].data = true;
  const QString cue = Image("mixed", disc);
  const ToolRun run = Exec({"info", "-d", cue, "--json"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.json["accuraterip_disc_id"].toString(), IdsOf(disc).ArDiscId());
  EXPECT_TRUE(run.json["accuraterip_disc_id"].toString().startsWith("002-"));
  EXPECT_EQ(run.json["cddb_id"].toString(), IdsOf(disc).CddbText());
  EXPECT_EQ(run.json["ctdb_id"].toString(), CtdbIdOf(disc));
}

TEST_F(CliVerify, LogAndCueSheetOfACdTextDiscOpenAgainAsTheSameDisc) {
  FixtureDisc disc = AudioDisc({1, 1.5, 0.8});
  disc.title = "Album Ü";
  disc.performer = "Artist";
  disc.tracks[0].title = "One";
  disc.tracks[1].title = "Two";
  disc.tracks[2].title = "Three";
  disc.tracks[2].performer = "Guest";
  const QString cue = Image("cdtext", disc);
  ASSERT_EQ(Rip(cue).status, 0);
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(QRegularExpression(R"(^Quillmere \d+\.\d+\.0\.\d+ rip log\n)").match(text).hasMatch())
      << text.toStdString();
  for (const char* s : {"Album Ü", "Artist", "TRACK2.WAV", "Read offset:", "disc image",
                        "CDDB id:", "Peak level:", "Problems:"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  QFile sheet(m_out + "/Quillmere rip.cue");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  const QString cueText = QString::fromUtf8(sheet.readAll());
  for (const char* s : {"TITLE \"Album Ü\"", "PERFORMER \"Artist\"", "TITLE \"Two\"",
                        "PERFORMER \"Guest\"", "FILE \"TRACK3.WAV\" WAVE"})
    EXPECT_TRUE(cueText.contains(QString::fromUtf8(s))) << s << "\n" << cueText.toStdString();

  // The cue sheet is a disc: its CD-TEXT and tracks come back, byte for byte.
  const ToolRun info = Exec({"info", "-d", m_out + "/Quillmere rip.cue", "--json"});
  ASSERT_EQ(info.status, 0) << info.err.toStdString();
  EXPECT_EQ(info.json["album"].toString(), QString::fromUtf8("Album Ü"));
  EXPECT_EQ(info.json["tracks"].toArray().size(), 3);
  const QString again = QString::fromStdString(m_dir.File("again"));
  const ToolRun rerip = Exec({"rip", "-d", m_out + "/Quillmere rip.cue", "-f", "wav", "-o", again});
  ASSERT_EQ(rerip.status, 0) << rerip.err.toStdString();
  for (int t = 1; t <= 3; ++t)
    EXPECT_TRUE(
        qm::test::ReadFileBytes((again + QStringLiteral("/TRACK%1.WAV").arg(t)).toStdString()) ==
        qm::test::ReadFileBytes((m_out + QStringLiteral("/TRACK%1.WAV").arg(t)).toStdString()))
        << "track " << t;
}

// The log's last line is the SHA-256 of every byte before it, and check-log tells an intact log
// from one with a byte changed.
TEST_F(CliVerify, CheckLogTellsAnIntactLogFromAChangedOne) {
  ASSERT_EQ(Rip(Image("disc", AudioDisc({1, 1}))).status, 0);
  const QString path = m_out + "/Quillmere rip.log";
  QFile log(path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray bytes = log.readAll();
  log.close();
  ASSERT_TRUE(bytes.endsWith('\n'));
  const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
  EXPECT_EQ(bytes.mid(lastLine),
            "Log checksum: " +
                QCryptographicHash::hash(bytes.left(lastLine), QCryptographicHash::Sha256).toHex() +
                '\n');

  auto write = [this](const char* name, const QByteArray& content) {
    const QString file = QString::fromStdString(m_dir.File(name));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    return file;
  };
  QByteArray changed = bytes;
  const qsizetype at = changed.indexOf("TRACK1.WAV");
  ASSERT_GT(at, 0);
  changed[at + 5] = '2';  // TRACK2.WAV
  QByteArray lastChanged = bytes;
  lastChanged[lastLine + 20] = lastChanged[lastLine + 20] == 'a' ? 'b' : 'a';
  const QString changedLog = write("changed.log", changed);
  const struct {
    const char* name;
    QStringList files;
    int status;
    QStringList lines;
  } cases[] = {
      {"intact", {path}, 0, {path + ": log checksum holds"}},
      {"one byte changed",
       {changedLog},
       1,
       {changedLog + ": log checksum does not hold: the log was changed after the rip"}},
      {"checksum changed",
       {write("checksum.log", lastChanged)},
       1,
       {m_dir.File("checksum.log").c_str() +
        QStringLiteral(": log checksum does not hold: the log was changed after the rip")}},
      {"without its checksum line",
       {write("cut.log", bytes.left(lastLine))},
       1,
       {m_dir.File("cut.log").c_str() + QStringLiteral(": no log checksum on its last line")}},
      {"one of two changed",
       {path, changedLog},
       1,
       {path + ": log checksum holds",
        changedLog + ": log checksum does not hold: the log was changed after the rip"}},
      {"missing file",
       {m_out + "/none.log"},
       1,
       {m_out + "/none.log: cannot be read: No such file or directory"}},
  };
  for (const auto& c : cases) {
    const ToolRun run = Exec(QStringList{"check-log"} + c.files);
    EXPECT_EQ(run.status, c.status) << c.name << run.err.toStdString();
    EXPECT_EQ(run.out, c.lines.join('\n') + '\n') << c.name;
  }
  EXPECT_EQ(Exec({"check-log"}).status, 2) << "a usage error without a file";
}

// A title ending in a backslash and texts with quotes: the written cue sheet opens again with
// every text as it was.
TEST_F(CliVerify, CueSheetTextsWithQuotesAndBackslashesOpenAgain) {
  FixtureDisc disc = AudioDisc({1, 0.8});
  disc.title = R"(Album\)";
  disc.performer = R"(The "Artist")";
  disc.tracks[0].title = R"(a\"b)";
  disc.tracks[1].title = R"(C:\Music\new)";
  ASSERT_EQ(Rip(Image("escapes", disc)).status, 0);
  const ToolRun info = Exec({"info", "-d", m_out + "/Quillmere rip.cue", "--json"});
  ASSERT_EQ(info.status, 0) << info.err.toStdString();
  EXPECT_EQ(info.json["album"].toString(), QString::fromStdString(disc.title));
  EXPECT_EQ(info.json["artist"].toString(), QString::fromStdString(disc.performer));
  const QJsonArray tracks = info.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tracks[i].toObject()["title"].toString(),
              QString::fromStdString(disc.tracks[size_t(i)].title));
}

}  // namespace
