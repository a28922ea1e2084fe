// quillmere-rip proving its rips: checksums against a reference written here, results from a
// database served on 127.0.0.1 by the test, read offsets on an image, the disc ids, and the rip
// log and cue sheet of a CD-TEXT disc opened again as a disc.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "cregister.h"
#include "discfixture.h"
#include "discids.h"
#include "fixtureids.h"
#include "riptool.h"
#include "settingvalues.h"

namespace {

using qm::test::AudioDisc;
using qm::test::FixtureDisc;
using qm::test::IdsOf;

// What one run of the tool left behind. The JSON object stays empty when standard output isn't a
// JSON object, so lookups in it then give empty strings and zeros.
struct ToolRun {
  // Stays -1 when the tool could not be started, ran out of time or crashed, so a check against an
  // expected exit code of 0, 1 or 2 fails in those cases.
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

class CliVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"})
      m_env.insert(v, QString::fromStdString(m_dir.File(v)));
    m_env.insert("QUILLMERE_AUDIO_OUTPUT", "null");
    m_env.insert("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl());
    // The disc lookups reach the same server, which knows no disc there.
    m_env.insert("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl("mb"));
    m_env.insert("QUILLMERE_GNUDB_URL", m_server.BaseUrl("gnudb"));
    m_env.remove("QUILLMERE_DISC_IMAGES");
  }

  // Writes the image and remembers its layout. Reference and ServeDatabase work from m_disc, so a
  // test calls this before them, and a second call makes them describe the new disc.
  QString Image(const std::string& name, const FixtureDisc& disc) {
    m_disc = disc;
    return QString::fromStdString(qm::test::WriteFixture(m_dir.path(), name, disc).cuePath);
  }

  // Runs the tool while this thread's event loop serves the test's database.
  ToolRun Exec(const QStringList& args) {
    const qm::test::RipToolRun run = qm::test::RunRipToolServing(m_env, args, 180000);
    return {run.status, run.out, run.err, QJsonDocument::fromJson(run.out.toUtf8()).object()};
  }

  ToolRun Rip(const QString& cue, const QStringList& extra = {}) {
    return Exec(QStringList{"rip", "-d", cue, "-f", "wav", "-o", m_out, "--json"} + extra);
  }

  // The samples of a ripped file, without the 44 bytes that a plain PCM WAVE header takes: 12 for
  // RIFF, 24 for the format chunk and 8 for the data chunk's head. A shorter file gives an empty
  // result, which equals no track's samples.
  std::vector<uint8_t> WaveData(const QString& name) const {
    auto bytes = qm::test::ReadFileBytes((m_out + '/' + name).toStdString());
    return bytes.size() < 44 ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
  }

  // The index counts from 0 over the fixture's tracks. The two flags mark the disc's first and
  // last track, because AccurateRip leaves samples at the disc's outer ends out of its sums; a
  // disc with one track sets both.
  qm::test::ReferenceSums Reference(size_t index) const {
    return qm::test::ComputeReference(qm::test::ExpectedTrackPcm(m_disc, index), index == 0,
                                      index + 1 == m_disc.tracks.size());
  }

  // Serves a database file with one entry per version for the disc.
  void ServeDatabase(const std::vector<qm::test::DbTrack>& v1,
                     const std::vector<qm::test::DbTrack>& v2) {
    // The path and both entries carry the ids of m_disc, so Image must have been called. The
    // entries simply follow each other in the body, as in a database file that knows several
    // pressings.
    const qm::verify::DiscIds ids = IdsOf(m_disc);
    m_server.Answer("/db/" + ids.ArPath(),
                    {200, qm::test::DbEntry(ids, v1) + qm::test::DbEntry(ids, v2)});
  }

  // Must stay declared before m_out, whose initializer already uses it; members are initialized in
  // the order of their declaration.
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
  const QList<QByteArray> heads = m_server.Requests();
  EXPECT_EQ(std::count_if(heads.begin(), heads.end(),
                          [](const QByteArray& head) { return head.contains(" /db/"); }),
            1)
      << "one request per disc";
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
  // Here both entries know both tracks, one by the v1 sum and one by v2, so each track has two
  // matches to be combined into one confidence.
  ServeDatabase({{3, r1.v1}, {3, r2.v1}}, {{4, r1.v2}, {4, r2.v2}});
  const ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // The line breaks in the text pin the place too: the summary is a line of its own directly
  // before the checksum line.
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
      // The +30 pressing's rips were summed as v2, the -588 one's as v1.
      entry.push_back({uint8_t(offset > 0 ? 8 : 5), offset > 0 ? sums.v2 : sums.v1, sums.frame450});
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
  // The whole tracks are compared at the pressings' shifts, each with its version.
  const struct {
    int confidence, offset, version, v1, v2;
  } want[] = {{8, 30, 2, 0, 8}, {8, 30, 2, 0, 8}, {5, -588, 1, 5, 0}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject ar = tracks[i].toObject()["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), "accurate") << i;
    EXPECT_EQ(ar["confidence"].toInt(), want[i].confidence) << i;
    EXPECT_EQ(ar["pressing_offset"].toInt(), want[i].offset) << i;
    EXPECT_EQ(ar["version"].toInt(), want[i].version) << i;
    EXPECT_EQ(ar["confidence_v1"].toInt(), want[i].v1) << i;
    EXPECT_EQ(ar["confidence_v2"].toInt(), want[i].v2) << i;
  }
  EXPECT_TRUE(run.err.contains("accurately ripped (confidence 8, v2; pressing offset +30)"))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("accurately ripped (confidence 5, v1; pressing offset -588)"));
  const QString summary =
      "All tracks accurately ripped (pressing offset +30: tracks 1, 2; pressing offset -588: "
      "track 3)";
  EXPECT_EQ(run.json["summary"].toString(), summary);
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("Pressing offset: -588 samples")) << text.toStdString();
  EXPECT_TRUE(text.contains("Confidence:      v1 5, v2 0")) << text.toStdString();
  EXPECT_TRUE(text.contains('\n' + summary + "\nLog checksum: ")) << text.toStdString();

  // One track at a time with the least read-ahead, or four at once: a track's end may come
  // before or after the reader has the next track's first samples, and the results are the same.
  for (const QStringList& jobs :
       {QStringList{"-j", "1", "--buffer", "1"}, QStringList{"-j", "4"}}) {
    QDir(m_out).removeRecursively();
    const ToolRun again = Rip(cue, jobs);
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.json["tracks"], run.json["tracks"]) << jobs.join(' ').toStdString();
  }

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
    EXPECT_EQ(ar["version"].toInt(), i < 2 ? 2 : 1) << "checked whole, track " << i + 1;
  }

  // Track 2 alone: the +30 pressing's track takes 30 samples of track 3, which this rip does not
  // read, so only its sector 450 is compared, and no version is named.
  QDir(m_out).removeRecursively();
  const ToolRun alone = Rip(cue, {"-t", "2"});
  ASSERT_EQ(alone.status, 0) << alone.err.toStdString();
  const QJsonObject aloneAr =
      alone.json["tracks"].toArray()[0].toObject()["accuraterip"].toObject();
  EXPECT_EQ(aloneAr["status"].toString(), "accurate");
  EXPECT_EQ(aloneAr["pressing_offset"].toInt(), 30);
  EXPECT_EQ(aloneAr["version"].toInt(), 0);
  EXPECT_EQ(aloneAr["confidence_v2"].toInt(), 0);
  EXPECT_TRUE(alone.err.contains("accurately ripped (confidence 8; pressing offset +30)"))
      << alone.err.toStdString();

  // The +30 entry's track 2 differs beyond its sector 450 (a bad rip of that pressing): that
  // sector alone is no match, and the -588 pressing's whole track is.
  plus30[1].checksum ^= 0x100;
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, plus30) + qm::test::DbEntry(ids, minus588)});
  QDir(m_out).removeRecursively();
  const ToolRun second = Rip(cue);
  ASSERT_EQ(second.status, 0) << second.err.toStdString();
  const QJsonObject secondAr =
      second.json["tracks"].toArray()[1].toObject()["accuraterip"].toObject();
  EXPECT_EQ(secondAr["pressing_offset"].toInt(), -588);
  EXPECT_EQ(secondAr["confidence_v1"].toInt(), 5);
  EXPECT_EQ(second.json["summary"].toString(),
            "All tracks accurately ripped (pressing offset +30: track 1; pressing offset -588: "
            "tracks 2, 3)");
  minus588[1].checksum ^= 0x100;
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, plus30) + qm::test::DbEntry(ids, minus588)});
  QDir(m_out).removeRecursively();
  const ToolRun bad = Rip(cue);
  ASSERT_EQ(bad.status, 0) << bad.err.toStdString();
  EXPECT_EQ(bad.json["summary"].toString(), "Not accurately ripped: track 2 (✗)");
}

// An entry for every track of the disc as a drive reading `offset` samples late would have
// summed it: the image's samples shifted, silence beyond the disc's ends.
std::vector<qm::test::DbTrack> ShiftedEntry(const FixtureDisc& disc, int offset,
                                            uint8_t confidence) {
  std::vector<uint8_t> pcm;
  std::vector<size_t> starts;
  for (size_t t = 0; t < disc.tracks.size(); ++t) {
    starts.push_back(pcm.size());
    const auto track = qm::test::ExpectedTrackPcm(disc, t);
    pcm.insert(pcm.end(), track.begin(), track.end());
  }
  std::vector<qm::test::DbTrack> entry;
  for (size_t t = 0; t < starts.size(); ++t) {
    const size_t end = t + 1 < starts.size() ? starts[t + 1] : pcm.size();
    std::vector<uint8_t> shifted(end - starts[t], 0);
    for (size_t b = 0; b < shifted.size(); ++b) {
      const int64_t at = int64_t(starts[t] + b) + int64_t(offset) * 4;
      if (at >= 0 && at < int64_t(pcm.size())) shifted[b] = pcm[size_t(at)];
    }
    const auto sums = qm::test::ComputeReference(shifted, t == 0, t + 1 == starts.size());
    entry.push_back({confidence, sums.v2, sums.frame450});
  }
  return entry;
}

// offset find on an image read at --offset, standing in for a drive whose reads are that far
// off: the database's rips were read `drive` samples later than the image, so the offset found is
// `drive` whatever the search starts at, and a rip at it matches as read.
struct OffsetFindCase {
  const char* name;
  int start, drive;
  friend void PrintTo(const OffsetFindCase& c, std::ostream* out) { *out << c.name; }
};

class CliOffsetFind : public CliVerify, public ::testing::WithParamInterface<OffsetFindCase> {};

TEST_P(CliOffsetFind, FindsTheOffsetAtWhichTheDatabaseMatches) {
  const OffsetFindCase& c = GetParam();
  const QString cue = Image("disc", AudioDisc({7, 6.5, 7}));
  const qm::verify::DiscIds ids = IdsOf(m_disc);
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, ShiftedEntry(m_disc, c.drive, 11))});
  const ToolRun found =
      Exec({"offset", "find", "-d", cue, "--offset", QString::number(c.start), "--save"});
  ASSERT_EQ(found.status, 0) << found.err.toStdString();
  const QString sign = c.drive > 0 ? "+" : "";
  EXPECT_EQ(found.out, QStringLiteral("Read offset: %1%2 samples (confidence 11; tracks 1, 2, 3)\n")
                           .arg(sign)
                           .arg(c.drive));
  EXPECT_TRUE(found.err.contains("a disc image has no drive model; the offset is not saved"));

  const ToolRun rip = Rip(cue, {"--offset", QString::number(c.drive)});
  ASSERT_EQ(rip.status, 0) << rip.err.toStdString();
  EXPECT_EQ(rip.json["summary"].toString(), "All tracks accurately ripped");
  for (const QJsonValue& t : rip.json["tracks"].toArray())
    EXPECT_EQ(t.toObject()["accuraterip"].toObject()["pressing_offset"].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shifts, CliOffsetFind,
                         ::testing::Values(OffsetFindCase{"late_drive", 0, 30},
                                           OffsetFindCase{"early_drive", 0, -588},
                                           OffsetFindCase{"started_elsewhere", -20, 667},
                                           OffsetFindCase{"already_right", 102, 102}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drive model that reads 30 samples late, as the simulated drive stands for it: unknown to the
// drive list, it rips at 0 with a warning naming offset find; offset find reads the disc, finds
// -30 against the database's entries of the disc as pressed, saves it for the model, and the next
// rip reads at it and matches as read.
TEST_F(CliVerify, OffsetFindOnADriveSavesTheOffsetTheNextRipUses) {
  const QString cue = Image("disc", AudioDisc({7, 6.5, 7}));
  const qm::verify::DiscIds ids = IdsOf(m_disc);
  m_server.Answer("/db/" + ids.ArPath(), {200, qm::test::DbEntry(ids, ShiftedEntry(m_disc, 0, 7))});
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", cue + ";offset=30");
  const QString drive = "/dev/quillmere-simulated";

  const ToolRun unknown = Rip(drive);
  ASSERT_EQ(unknown.status, 0) << unknown.err.toStdString();
  EXPECT_TRUE(unknown.err.contains("offset find")) << unknown.err.toStdString();
  EXPECT_EQ(unknown.json["summary"].toString(),
            "All tracks accurately ripped (pressing offset -30: tracks 1, 2, 3)");

  const ToolRun found = Exec({"offset", "find", "-d", drive, "--save"});
  ASSERT_EQ(found.status, 0) << found.err.toStdString();
  EXPECT_EQ(found.out,
            "Read offset: -30 samples (confidence 7; tracks 1, 2, 3)\n"
            "Saved as the read offset of QUILLMRE SIMULATED\n")
      << found.out.toStdString();

  QDir(m_out).removeRecursively();
  const ToolRun rip = Rip(drive);
  ASSERT_EQ(rip.status, 0) << rip.err.toStdString();
  EXPECT_FALSE(rip.err.contains("offset find")) << rip.err.toStdString();
  EXPECT_EQ(rip.json["summary"].toString(), "All tracks accurately ripped");
  for (const QJsonValue& t : rip.json["tracks"].toArray()) {
    const QJsonObject ar = t.toObject()["accuraterip"].toObject();
    EXPECT_EQ(ar["status"].toString(), "accurate");
    EXPECT_EQ(ar["confidence"].toInt(), 7);
    EXPECT_EQ(ar["pressing_offset"].toInt(), 0);
  }
  QFile log(m_out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Read offset:         -30 samples"));
}

// A disc the database does not know, or no entry at any shift: nothing is found, exit status 1.
TEST_F(CliVerify, OffsetFindSaysWhenNothingMatches) {
  const QString cue = Image("disc", AudioDisc({7, 7}));
  ToolRun run = Exec({"offset", "find", "-d", cue});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("disc not in database")) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());

  const qm::verify::DiscIds ids = IdsOf(m_disc);
  auto entry = ShiftedEntry(m_disc, 4000, 9);  // beyond the search
  m_server.Answer("/db/" + ids.ArPath(), {200, qm::test::DbEntry(ids, entry)});
  run = Exec({"offset", "find", "-d", cue});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("no read offset within")) << run.err.toStdString();
  EXPECT_EQ(Exec({"offset", "find", "-d", cue, "--no-lookup"}).status, 2);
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
       {.status = 200, .body = {}, .silent = false, .location = {}, .endless = Endless::Chunked},
       "not_verified",
       "the server sent an answer larger than 4 MB"},
      {"redirected elsewhere",
       {.status = 302, .body = {}, .silent = false, .location = elsewhere.BaseUrl().toLatin1()},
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
  // The other two lookup services are pointed at the same local server, so a request to either of
  // them would be counted below as well.
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl("musicbrainz"));
  m_env.insert("QUILLMERE_GNUDB_URL", m_server.BaseUrl("gnudb"));
  // The order matters: the saved setting stays in the test's config folder, so the case for
  // --no-lookup has to run before it is written. Otherwise the option would be tested with lookups
  // already off.
  const struct {
    const char* name;
    QStringList extra;
    const char* savedLookup;  // the saved "Lookup Online" value, or none
  } cases[] = {{"--no-lookup", {"--no-lookup"}, nullptr}, {"setting off", {}, "False"}};
  for (const auto& c : cases) {
    if (c.savedLookup) {
      // The setting is written by this process, not by the tool, so this process needs the tool's
      // config folder in its own environment while it saves.
      qputenv("XDG_CONFIG_HOME", m_env.value("XDG_CONFIG_HOME").toUtf8());
      ASSERT_TRUE(qm::settings::CRegister().REGSaveSetting(
          qm::reg::HKEY_LOCAL_MACHINE, qm::settings::kSettingsKey, qm::settings::kLookupOnlineValue,
          c.savedLookup));
      qunsetenv("XDG_CONFIG_HOME");
    }
    const ToolRun run = Rip(cue, c.extra);
    ASSERT_EQ(run.status, 0) << c.name << run.err.toStdString();
    // The server's list isn't cleared between the cases, so this covers the runs so far together.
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
  // Taken as the length of both tracks: track t begins at byte t * length, which holds because the
  // two were made equally long.
  const size_t length = second.size();
  // Each sign runs off another end of the disc. With +6 track 1 starts 24 bytes in and track 2
  // ends in 24 zero bytes; with -6 track 1 starts with 24 zero bytes and track 2 with the last 24
  // bytes of track 1.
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
  // An offset this large is refused with exit status 2, the same as for a usage error, instead of
  // being cut to a limit.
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
  // A track without a code has no key at all, rather than a key with an empty text.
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

// A data track before the audio (mixed mode) or after it (enhanced CD). The checksum skips fall
// on the first and last audio tracks; an entry has a slot per audio track, slot k holding disc
// track k, so a mixed-mode disc's data track has the first (empty) slot and its last audio track
// none. Every report names the whole disc's CDDB id, and GnuDB is asked for it.
struct LayoutCase {
  const char* name;
  int dataIndex;             // 0-based position of the data track
  std::vector<int> missing;  // 0-based audio tracks without a slot
  friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

class CliDiscLayouts : public CliVerify, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CliDiscLayouts, SkipsSlotsAndIdsFollowTheDisc) {
  const LayoutCase& c = GetParam();
  FixtureDisc disc = AudioDisc({1, 1, 1});
  disc.tracks[size_t(c.dataIndex)].data = true;
  const QString cue = Image(c.name, disc);
  const qm::verify::DiscIds ids = IdsOf(disc);
  std::vector<size_t> audio;
  for (size_t i = 0; i < disc.tracks.size(); ++i)
    if (!disc.tracks[i].data) audio.push_back(i);
  std::vector<qm::test::DbTrack> entry;
  for (size_t slot = 0; slot < audio.size(); ++slot) {
    if (disc.tracks[slot].data) {
      entry.push_back({0, 0});
      continue;
    }
    const auto pcm = qm::test::ExpectedTrackPcm(disc, slot);
    const auto sums = qm::test::ComputeReference(pcm, slot == audio.front(), slot == audio.back());
    entry.push_back({6, sums.v2, sums.frame450});
  }
  m_server.Answer("/db/" + ids.ArPath(), {200, qm::test::DbEntry(ids, entry)});

  const ToolRun run = Rip(cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.json["accuraterip_disc_id"].toString(), ids.ArDiscId());
  EXPECT_EQ(run.json["cddb_id"].toString(), ids.CddbText());
  const QJsonArray tracks = run.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 2);
  for (const QJsonValue& value : tracks) {
    const QJsonObject t = value.toObject();
    const int index = t["number"].toInt() - 1;
    const QJsonObject ar = t["accuraterip"].toObject();
    const bool missing = std::count(c.missing.begin(), c.missing.end(), index) > 0;
    EXPECT_EQ(ar["status"].toString(), missing ? "not_in_database" : "accurate") << index;
    if (missing) {
      EXPECT_TRUE(ar["reason"].toString().contains("keeps no checksum")) << index;
    } else {
      EXPECT_EQ(ar["confidence"].toInt(), 6) << index;
    }
  }
  EXPECT_EQ(run.json["summary"].toString() == "All tracks accurately ripped", c.missing.empty());

  const ToolRun info = Exec({"info", "-d", cue, "--json"});
  ASSERT_EQ(info.status, 0) << info.err.toStdString();
  EXPECT_EQ(info.json["cddb_id"].toString(), ids.CddbText());
  EXPECT_EQ(info.json["accuraterip_disc_id"].toString(), ids.ArDiscId());
  int queries = 0;
  for (const QByteArray& head : m_server.Requests()) {
    if (!head.contains("/gnudb/~cddb/cddb.cgi?cmd=cddb+query+")) continue;
    ++queries;
    EXPECT_TRUE(head.contains("cddb+query+" + ids.CddbText().toLatin1() + "+3+"))
        << head.constData();
  }
  EXPECT_EQ(queries, 2);  // the rip's lookup and the info's
}

INSTANTIATE_TEST_SUITE_P(DataTracks, CliDiscLayouts,
                         ::testing::Values(LayoutCase{"data_first", 0, {2}},
                                           LayoutCase{"enhanced", 2, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliVerify, LogAndCueSheetOfACdTextDiscOpenAgainAsTheSameDisc) {
  FixtureDisc disc = AudioDisc({1, 1.5, 0.8});
  disc.title = "Album Ü";
  disc.performer = "Artist";
  disc.tracks[0].title = "One";
  disc.tracks[1].title = "Two";
  disc.tracks[2].title = "Three";
  // Only this track has a performer of its own, so the cue sheet must hold Guest beside the
  // album's Artist.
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
  // A second folder, because the cue sheet refers to the WAV files in m_out; ripping into that
  // folder would write over the files being read.
  const QString again = QString::fromStdString(m_dir.File("again"));
  const ToolRun rerip = Exec({"rip", "-d", m_out + "/Quillmere rip.cue", "-f", "wav", "-o", again});
  ASSERT_EQ(rerip.status, 0) << rerip.err.toStdString();
  // Whole files are compared, header included, so the length is checked along with the samples.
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
  // Searching from the byte before the final line break finds the break that ends the line above.
  // In "ab\ncd\n", 6 bytes long, the search starts at 4 and finds 2, so the last line begins at 3.
  const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
  // The hash takes in the line break just before the checksum line, but nothing of that line
  // itself.
  EXPECT_EQ(bytes.mid(lastLine),
            "Log checksum: " +
                QCryptographicHash::hash(bytes.left(lastLine), QCryptographicHash::Sha256).toHex() +
                '\n');

  // Writes a log variant beside the output folder and returns its path. The file is closed when f
  // goes out of scope, so its content is complete before the tool reads it.
  auto write = [this](const char* name, const QByteArray& content) {
    const QString file = QString::fromStdString(m_dir.File(name));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    return file;
  };
  QByteArray changed = bytes;
  const qsizetype at = changed.indexOf("TRACK1.WAV");
  ASSERT_GT(at, 0);
  // The digit comes after the five letters of TRACK. The log keeps its length and still reads
  // well, so only the checksum can show the change.
  changed[at + 5] = '2';  // TRACK2.WAV
  QByteArray lastChanged = bytes;
  // The words before the checksum take 14 bytes, so byte 20 of the line is its seventh digit. It
  // becomes another hexadecimal digit in either case, which leaves the line well formed but wrong.
  lastChanged[lastLine + 20] = lastChanged[lastLine + 20] == 'a' ? 'b' : 'a';
  const QString changedLog = write("changed.log", changed);
  // The status is 0 only for a log that holds; a changed, cut or unreadable log gives 1. With two
  // files, each gets its line in the order given, and one bad log is enough for status 1.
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
    // The whole output is compared, so an extra line or a changed order fails as well.
    EXPECT_EQ(run.out, c.lines.join('\n') + '\n') << c.name;
  }
  EXPECT_EQ(Exec({"check-log"}).status, 2) << "a usage error without a file";
}

// A title ending in a backslash and texts with quotes: the written cue sheet opens again with
// every text as it was.
// The names and sizes of everything in a folder, to show that a check wrote nothing.
QStringList Listing(const QString& folder) {
  QStringList out;
  for (const QFileInfo& f :
       QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    out << QStringLiteral("%1 %2").arg(f.fileName()).arg(f.size());
  return out;
}

// The sums of track `index` as a rip reads it from the image's data file: from its INDEX 01 to
// the next track's INDEX 01, so a following pregap ends it.
qm::test::ReferenceSums ReadAsRipped(const std::string& bin, const FixtureDisc& disc,
                                     size_t index) {
  const std::vector<uint8_t> bytes = qm::test::ReadFileBytes(bin);
  std::vector<size_t> starts;
  size_t at = 0;
  for (const auto& t : disc.tracks) {
    at += t.pregapSectors;
    starts.push_back(at * qm::test::kSectorBytes);
    at += t.sectors;
  }
  const size_t end = index + 1 < starts.size() ? starts[index + 1] : bytes.size();
  const std::vector<uint8_t> pcm(bytes.begin() + long(starts[index]), bytes.begin() + long(end));
  return qm::test::ComputeReference(pcm, index == 0, index + 1 == disc.tracks.size());
}

// A rip checked again from its folder: the same checksums and results as the rip printed, the
// exit status saying whether every track is accurate, and nothing written.
TEST_F(CliVerify, VerifyChecksAFolderQuillmereWroteAgainstTheDatabase) {
  FixtureDisc disc = AudioDisc({7, 1.5, 7});
  disc.tracks[1].pregapSectors = 40;  // its INDEX 00 lies at the end of TRACK1.flac
  const QString cue = Image("disc", disc);
  const std::string bin = m_dir.File("disc.bin");
  const auto r1 = ReadAsRipped(bin, disc, 0), r2 = ReadAsRipped(bin, disc, 1),
             r3 = ReadAsRipped(bin, disc, 2);
  ServeDatabase({{3, r1.v1, r1.frame450}, {3, r2.v1}, {3, r3.v1}}, {{5, r1.v2}, {5, r2.v2}});
  const ToolRun rip = Exec({"rip", "-d", cue, "-f", "flac", "-o", m_out, "--json"});
  ASSERT_EQ(rip.status, 0) << rip.err.toStdString();
  const QString sheet = m_out + "/Quillmere rip.cue";
  const QStringList before = Listing(m_out);

  ToolRun check = Exec({"verify", sheet, "--json"});
  EXPECT_EQ(check.status, 0) << check.err.toStdString();
  EXPECT_EQ(Listing(m_out), before);
  EXPECT_EQ(check.json["accuraterip_disc_id"].toString(), IdsOf(m_disc).ArDiscId());
  EXPECT_EQ(check.json["summary"].toString(), "All tracks accurately ripped");
  EXPECT_TRUE(check.json["log"].isNull());
  const QJsonArray ripped = rip.json["tracks"].toArray(), checked = check.json["tracks"].toArray();
  ASSERT_EQ(checked.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QJsonObject a = ripped[i].toObject(), b = checked[i].toObject();
    EXPECT_EQ(b["file"].toString(), QStringLiteral("TRACK%1.flac").arg(i + 1));
    for (const char* key : {"number", "crc32", "accuraterip_v1", "accuraterip_v2", "accuraterip"})
      EXPECT_EQ(a[key], b[key]) << key << " of track " << i + 1;
  }
  EXPECT_TRUE(check.err.contains("Track 3 CRC32")) << check.err.toStdString();
  EXPECT_TRUE(check.err.contains("accurately ripped (confidence 3, v1)"));

  // The database knows track 3 by its v2 checksum only, and another one: not accurate.
  ServeDatabase({{3, r1.v1}, {3, r2.v1}, {3, r3.v1 ^ 1}}, {{5, r1.v2}, {5, r2.v2}, {5, r3.v2 ^ 1}});
  check = Exec({"verify", sheet});
  EXPECT_EQ(check.status, 1) << check.err.toStdString();
  EXPECT_TRUE(check.err.contains("Not accurately ripped: track 3 (✗)")) << check.err.toStdString();
  EXPECT_EQ(Listing(m_out), before);

  // Tracks 1 and 3 known from a pressing whose samples lie 30 later in these files, track 2 as
  // read: the files are checked whole at that pressing's shift, each track with the edges of its
  // neighbours' files.
  const std::vector<uint8_t> image = qm::test::ReadFileBytes(bin);
  std::vector<size_t> starts;
  for (size_t t = 0, at = 0; t < disc.tracks.size(); at += disc.tracks[t++].sectors)
    starts.push_back((at += disc.tracks[t].pregapSectors) * qm::test::kSectorBytes);
  starts.push_back(image.size());
  std::vector<qm::test::DbTrack> pressing;
  for (size_t t = 0; t < 3; ++t) {
    std::vector<uint8_t> pcm(starts[t + 1] - starts[t], 0);
    for (size_t b = 0; b < pcm.size(); ++b)
      if (starts[t] + b + 30 * 4 < image.size()) pcm[b] = image[starts[t] + b + 30 * 4];
    const auto sums = qm::test::ComputeReference(pcm, t == 0, t == 2);
    pressing.push_back({8, sums.v2, sums.frame450});
  }
  pressing[1] = {3, r2.v1};
  const qm::verify::DiscIds ids = IdsOf(m_disc);
  m_server.Answer("/db/" + ids.ArPath(), {200, qm::test::DbEntry(ids, pressing)});
  check = Exec({"verify", sheet, "--json"});
  EXPECT_EQ(check.status, 0) << check.err.toStdString();
  EXPECT_EQ(check.json["summary"].toString(),
            "All tracks accurately ripped (pressing offset +30: tracks 1, 3)");
  EXPECT_EQ(check.err.count("accurately ripped (confidence 8, v2; pressing offset +30)"), 2)
      << check.err.toStdString();

  // Without lookups nothing is asked, and nothing is verified.
  const int asked = m_server.Requests().size();
  check = Exec({"verify", sheet, "--no-lookup"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(check.err.contains("not verified: online lookups are off"))
      << check.err.toStdString();
  EXPECT_EQ(m_server.Requests().size(), asked);
}

// Sheets that cannot be checked: exit status 2 with one line saying why, and nothing written.
TEST_F(CliVerify, VerifyRefusesSheetsItCannotRead) {
  const QString cue = Image("disc", AudioDisc({1, 1}));
  ASSERT_EQ(Rip(cue).status, 0);
  const QString sheet = m_out + "/Quillmere rip.cue";
  QFile::remove(m_out + "/TRACK2.WAV");
  const QString noAudio = QString::fromStdString(m_dir.File("data.cue"));
  {
    FixtureDisc data = AudioDisc({1});
    data.tracks[0].data = true;
    qm::test::WriteFixture(m_dir.path(), "data", data);
  }
  const QString garbage = QString::fromStdString(m_dir.File("garbage.cue"));
  {
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no cue sheet\n");
  }
  for (const QString& bad :
       {sheet, noAudio, garbage, QString::fromStdString(m_dir.File("none.cue"))}) {
    const QStringList before = Listing(m_out);
    const ToolRun run = Exec({"verify", bad});
    EXPECT_EQ(run.status, 2) << bad.toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("quillmere-rip: ")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_EQ(Listing(m_out), before);
  }
}

QString Msf(uint32_t sectors) {
  return QString::asprintf("%02u:%02u:%02u", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
}

// Another ripper's sheet for one FLAC image of the whole disc, written here by hand: its tracks
// are found in the image at their INDEX 01 times, pregaps included, and checked like a rip.
TEST_F(CliVerify, VerifyReadsAHandWrittenSheetOfOneFlacImage) {
  FixtureDisc disc = AudioDisc({6.5, 1, 7});
  disc.tracks[2].pregapSectors = 75;
  Image("source", disc);
  QProcess flac;
  const QString image = QString::fromStdString(m_dir.File("Some Album.flac"));
  flac.start("flac", {"-s", "--force-raw-format", "--endian=little", "--sign=signed",
                      "--channels=2", "--bps=16", "--sample-rate=44100", "-o", image,
                      QString::fromStdString(m_dir.File("source.bin"))});
  ASSERT_TRUE(flac.waitForFinished(60000));
  ASSERT_EQ(flac.exitCode(), 0) << flac.readAllStandardError().toStdString();
  QString text =
      "REM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER \"Some Band\"\r\n"
      "TITLE \"Some Album\"\r\nFILE \"Some Album.flac\" WAVE\r\n";
  uint32_t at = 0;
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    text += QString::asprintf("  TRACK %02zu AUDIO\r\n    TITLE \"Song %zu\"\r\n", i + 1, i + 1);
    if (disc.tracks[i].pregapSectors > 0) text += "    INDEX 00 " + Msf(at) + "\r\n";
    at += disc.tracks[i].pregapSectors;
    text += "    INDEX 01 " + Msf(at) + "\r\n";
    at += disc.tracks[i].sectors;
  }
  const QString sheet = QString::fromStdString(m_dir.File("Some Album.cue"));
  {
    QFile f(sheet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  const std::string bin = m_dir.File("source.bin");
  const auto r1 = ReadAsRipped(bin, disc, 0), r2 = ReadAsRipped(bin, disc, 1),
             r3 = ReadAsRipped(bin, disc, 2);
  ServeDatabase({{2, r1.v1}, {2, r2.v1}, {2, r3.v1 ^ 1}}, {{7, r1.v2}, {7, r2.v2}, {7, r3.v2}});
  const ToolRun run = Exec({"verify", sheet, "--json"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.json["accuraterip_disc_id"].toString(), IdsOf(m_disc).ArDiscId());
  const QJsonArray tracks = run.json["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 3);
  const qm::test::ReferenceSums want[] = {r1, r2, r3};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject t = tracks[i].toObject();
    EXPECT_EQ(t["file"].toString(), "Some Album.flac");
    EXPECT_EQ(t["accuraterip_v2"].toString(), QString::asprintf("%08x", want[i].v2)) << i;
    EXPECT_EQ(t["accuraterip"].toObject()["confidence"].toInt(), 7) << i;
  }
  // The pregap of track 3 is the end of track 2's part of the image, as in the rip's files.
  EXPECT_EQ(tracks[1].toObject()["crc32"].toString(), QString::asprintf("%08X", want[1].crc));
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ripping one track again into the album's folder updates its entries in the log and cue sheet
// and keeps the others; another disc ripped into the folder leaves the album's files as they were.
TEST_F(CliVerify, APartialReRipMergesAndAnotherDiscGetsItsOwnFiles) {
  const QString cue = Image("album", AudioDisc({1, 1.5, 1}));
  ASSERT_EQ(Rip(cue).status, 0);
  const QString log = m_out + "/Quillmere rip.log", sheet = m_out + "/Quillmere rip.cue";
  const QByteArray first = FileBytes(log);
  const ToolRun again = Rip(cue, {"-t", "2"});
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  const QString merged = QString::fromUtf8(FileBytes(log));
  for (const char* track : {"\nTrack 01\n", "\nTrack 02\n", "\nTrack 03\n"})
    EXPECT_TRUE(merged.contains(track)) << track << merged.toStdString();
  EXPECT_EQ(merged.count("  Re-ripped:"), 1) << merged.toStdString();
  EXPECT_TRUE(merged.contains(": track 2; the other tracks are from the earlier rip"));
  EXPECT_EQ(QString::fromUtf8(FileBytes(sheet)).count("FILE "), 3);
  // Tracks 1 and 3 keep their entries as the first rip wrote them.
  const QString before = QString::fromUtf8(first);
  const QString track3 = before.mid(before.indexOf("\nTrack 03\n"));
  EXPECT_TRUE(merged.contains(track3.left(track3.indexOf("\n\n")))) << merged.toStdString();
  EXPECT_EQ(Exec({"check-log", log}).status, 0);

  const QByteArray album = FileBytes(log), albumSheet = FileBytes(sheet);
  ASSERT_EQ(Rip(Image("single", AudioDisc({2}))).status, 0);
  EXPECT_EQ(FileBytes(log), album);
  EXPECT_EQ(FileBytes(sheet), albumSheet);
  EXPECT_TRUE(QFile::exists(m_out + "/Quillmere rip (2).log"));
  EXPECT_TRUE(QFile::exists(m_out + "/Quillmere rip (2).cue"));
}

// The log names what wrote the files, its version and its settings.
TEST_F(CliVerify, TheLogNamesTheEncoderItsVersionAndSettings) {
  struct Case {
    QStringList args;
    QRegularExpression line;
  } cases[] = {
      {{"-f", "wav"}, QRegularExpression("\nEncoder: +WAV \\(no encoder\\)\n")},
      {{"-f", "flac", "--flac-level", "8"},
       QRegularExpression("\nEncoder: +FLAC: libFLAC [0-9][0-9.]*, level 8\n")},
      {{"-f", "mp3", "--cbr", "-b", "192"},
       QRegularExpression("\nEncoder: +MP3: lame [^\n]*192[^\n]* \\(the installed lame\\)\n")},
  };
  const QString cue = Image("disc", AudioDisc({1}));
  for (const Case& c : cases) {
    const ToolRun run = Exec(QStringList{"rip", "-d", cue, "-o", m_out, "--no-lookup"} + c.args);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString log = QString::fromUtf8(FileBytes(m_out + "/Quillmere rip.log"));
    EXPECT_TRUE(c.line.match(log).hasMatch()) << c.args.join(' ').toStdString() << "\n"
                                              << log.toStdString();
    QDir(m_out).removeRecursively();
  }
}

// A title ending in a backslash and texts with quotes: the written cue sheet opens again with
// every text as it was.
TEST_F(CliVerify, CueSheetTextsWithQuotesAndBackslashesOpenAgain) {
  FixtureDisc disc = AudioDisc({1, 0.8});
  // Written as it is, the last backslash could be read as escaping the quote that closes the text
  // in the cue sheet.
  disc.title = R"(Album\)";
  disc.performer = R"(The "Artist")";
  // A backslash directly before a quote: both need care, and in the right order, or one of them is
  // lost on reading.
  disc.tracks[0].title = R"(a\"b)";
  // The backslash before "new" must come back as a backslash and an n, not as a line break.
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
