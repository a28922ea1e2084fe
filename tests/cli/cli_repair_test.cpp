// quillmere-rip repair on rips written here: WAV and FLAC tracks damaged in one and in two
// tracks, within the parity's power (exact afterwards, nothing left aside) and beyond it
// (nothing changed), a lossy rip refused, and the parity downloaded from a database served on
// 127.0.0.1 when none is kept beside the rip.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/flacfile.h>
#include <taglib/tpropertymap.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <random>

#include "ctdbreport.h"
#include "disccrc.h"
#include "discfixture.h"
#include "fakehttpserver.h"
#include "parityencoder.h"
#include "parityfile.h"
#include "riptool.h"
#include "waiting.h"

namespace {

// Three tracks back to back: 70, 70 and 62 sectors; the parity covers samples 5880 to 111720.
constexpr uint64_t kTrackSamples[] = {588 * 70, 588 * 70, 588 * 62};
// Counted in stereo samples, one left and right pair each: 202 sectors of 588 make 118776 samples,
// so the disc is 237552 words. Word offsets are therefore twice the sample offsets all through
// these tests.
constexpr uint64_t kSamples = 588 * 202;

struct Burst {
  uint64_t start, samples;  // in the disc
};

// The default seed is replaced by a fixed one and the standard fixes the generator's sequence, so
// each run tests the same disc. Each word takes the low 16 bits of one draw.
std::vector<int16_t> Noise() {
  std::mt19937 random(5);
  std::vector<int16_t> words(kSamples * 2);
  for (int16_t& w : words) w = int16_t(random());
  return words;
}

// Takes the words by value, so the caller's good copy stays intact. The XOR with a nonzero mask
// changes both channels of each sample in a burst, so a burst of 5880 samples is exactly 5880
// wrong samples, the number the tool is expected to report. Overlapping bursts would cancel out
// where they meet.
std::vector<int16_t> Damaged(std::vector<int16_t> words, const std::vector<Burst>& damage) {
  for (const Burst& b : damage)
    for (uint64_t w = 2 * b.start; w < 2 * (b.start + b.samples); ++w) words[w] ^= 0x2a01;
  return words;
}

// Builds the bytes by shifts, so the result does not depend on the host's byte order. The cast to
// unsigned comes first to keep the sign out of the shift: -2 is 0xfffe and gives fe, then ff.
QByteArray LittleEndian(const int16_t* words, size_t count) {
  QByteArray bytes(qsizetype(count * 2), '\0');
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = char(uint16_t(words[i]) & 0xff);
    bytes[2 * i + 1] = char(uint16_t(words[i]) >> 8);
  }
  return bytes;
}

// `samples` counts stereo pairs, which are libsndfile's frames, so `words` must hold twice as many
// values. A failed ASSERT returns from this helper only; the calling test goes on with its failure
// recorded.
void WriteTrack(const QString& path, const int16_t* words, uint64_t samples, bool flac) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_short(file, words, sf_count_t(samples)), sf_count_t(samples));
  sf_close(file);
  if (!flac) return;
  // The tag is added only once libsndfile has closed the file, as TagLib opens the same path and
  // rewrites its metadata. The FLAC repair case looks for this title afterwards.
  TagLib::FLAC::File tagged(QFile::encodeName(path).constData());
  TagLib::PropertyMap tags;
  tags.insert("TITLE", TagLib::StringList("A Title"));
  tagged.setProperties(tags);
  tagged.save();
}

// A file that cannot be opened gives an empty vector instead of a failure. The kill tests rely on
// this: an absent track compares unequal to both the original and the good samples. The buffer has
// room for two words a frame, so it suits stereo files only.
std::vector<int16_t> ReadTrack(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!file) return {};
  std::vector<int16_t> words(size_t(info.frames) * 2);
  sf_readf_short(file, words.data(), info.frames);
  sf_close(file);
  return words;
}

struct ToolRun {
  int status = -1;
  QString out, err;
};

class CliRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    // Config, state and home point into the test's own temporary directory, so neither the user's
    // settings nor an earlier test can change the outcome.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"})
      m_env.insert(v, QString::fromStdString(m_dir.File(v)));
    m_env.insert("QUILLMERE_AUDIO_OUTPUT", "null");
    m_env.insert("QUILLMERE_CTDB_URL", m_server.BaseUrl());
    QDir().mkpath(m_folder);
  }

  // `i` counts from 0 while file names count from 1, so Track(1) is the second track. The
  // extension follows m_flac, which must therefore be set before WriteRip and stay the same for
  // the rest of the test.
  QString Track(int i) const {
    return m_folder + QStringLiteral("/%1.%2").arg(i + 1).arg(m_flac ? "flac" : "wav");
  }

  // The rip's files from `words`, its cue sheet, and the good copy's parity kept beside it.
  void WriteRip(const std::vector<int16_t>& words, bool keepParity = true) {
    QString sheet;
    uint64_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // `at` is in samples and the pointer moves in words, hence the factor 2: the second track
      // starts at sample 41160, word 82320.
      WriteTrack(Track(i), words.data() + 2 * at, kTrackSamples[i], m_flac);
      sheet += QStringLiteral("FILE \"%1\" WAVE\n  TRACK %2 AUDIO\n    INDEX 01 00:00:00\n")
                   .arg(QFileInfo(Track(i)).fileName())
                   .arg(i + 1, 2, 10, QLatin1Char('0'));
      at += kTrackSamples[i];
    }
    QFile cue(Cue());
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write(sheet.toUtf8());
    if (!keepParity) return;
    // The parity is computed from m_good whatever `words` holds; that is what lets the tool find
    // and undo the damage.
    QFile kept(m_folder + "/" + qm::ctdb::kKeptParityName);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(qm::ctdb::ParityFileBytes(GoodParity(), 0));
  }

  QByteArray GoodParity() const {
    const auto layout = qm::ctdb::Layout::ForSamples(kSamples, nullptr).value();
    qm::ctdb::ParityEncoder parity(layout);
    const QByteArray bytes = LittleEndian(m_good.data(), m_good.size());
    parity.Add(bytes.constData(), size_t(bytes.size()));
    return parity.Bytes();
  }

  uint32_t GoodCrc() const {
    qm::ctdb::DiscCrc crc(qm::ctdb::Layout::ForSamples(kSamples, nullptr).value());
    const QByteArray bytes = LittleEndian(m_good.data(), m_good.size());
    crc.Add(bytes.constData(), size_t(bytes.size()));
    return crc.Crc(0).value();
  }

  QString Cue() const { return m_folder + "/Quillmere rip.cue"; }

  std::vector<int16_t> RipWords() const {
    std::vector<int16_t> all;
    for (int i = 0; i < 3; ++i) {
      const std::vector<int16_t> t = ReadTrack(Track(i));
      all.insert(all.end(), t.begin(), t.end());
    }
    return all;
  }

  // The lambda picks the names to drop, so what remains are signs of unfinished work, such as an
  // original still set aside as NAME.damaged. After a completed or refused repair the list must be
  // empty.
  QStringList Leftovers() const {
    QStringList names = QDir(m_folder).entryList(QDir::Files);
    names.removeIf([](const QString& n) {
      return !n.contains(QLatin1String("damaged")) && !n.contains(QLatin1String(".tmp")) &&
             !n.startsWith(u'.');
    });
    return names;
  }

  ToolRun Exec(const QStringList& args) {
    const qm::test::RipToolRun run = qm::test::RunRipToolServing(m_env, args, 120000);
    return {run.status, run.out, run.err};
  }

  // The order of these members matters: m_folder is built from m_dir, and the server comes last
  // because its handler reads m_good and m_answer, which must exist before it and outlive it.
  qm::test::TempDir m_dir;
  QString m_folder = QString::fromStdString(m_dir.File("rip"));
  QProcessEnvironment m_env;
  const std::vector<int16_t> m_good = Noise();
  bool m_flac = false;
  // While this is empty, lookups get a 404, so a test has to fill it before running the tool if
  // the database is to know the disc.
  QByteArray m_answer;
  qm::test::FakeHttpServer m_server{[this](const qm::test::HttpRequest& r) {
    if (r.target == "/parity/9")
      return qm::test::HttpResponse{200, GoodParity(), "application/octet-stream"};
    if (r.target.startsWith("/lookup2.php") && !m_answer.isEmpty())
      return qm::test::HttpResponse{200, m_answer, "text/xml"};
    return qm::test::HttpResponse{404, "Not Found"};
  }};
};

struct RepairCase {
  const char* name;
  bool flac;
  std::vector<Burst> damage;
  int status;
  const char* said;  // a part of what the command prints
};

// GoogleTest finds this overload by argument type and prints the case's name in failures, where it
// would otherwise dump the struct's raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) {
  *os << c.name;
}

class CliRepairCases : public CliRepair, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(CliRepairCases, RepairsExactlyOrChangesNothing) {
  m_flac = GetParam().flac;
  const std::vector<int16_t> damaged = Damaged(m_good, GetParam().damage);
  WriteRip(damaged);
  // The files' whole bytes are kept, not their samples, so re-encoding a FLAC or touching its tags
  // would also count as a change.
  QByteArray before;
  for (int i = 0; i < 3; ++i) {
    QFile f(Track(i));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    before += f.readAll();
  }
  const ToolRun run = Exec({"repair", Cue()});
  ASSERT_EQ(run.status, GetParam().status) << run.out.toStdString() << run.err.toStdString();
  EXPECT_NE((run.out + run.err).indexOf(QLatin1String(GetParam().said)), -1)
      << run.out.toStdString() << run.err.toStdString();
  EXPECT_EQ(Leftovers(), QStringList());
  if (run.status != 0) {
    QByteArray after;
    for (int i = 0; i < 3; ++i) {
      QFile f(Track(i));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      after += f.readAll();
    }
    EXPECT_TRUE(after == before) << "a rip that cannot be repaired is left as it was";
    return;
  }
  EXPECT_TRUE(RipWords() == m_good);
  // Track 1 is one of the two damaged tracks in the FLAC case that succeeds, so its file has been
  // rewritten and the title must have been carried over.
  if (m_flac) {
    TagLib::FLAC::File tagged(QFile::encodeName(Track(0)).constData());
    EXPECT_EQ(tagged.properties()["TITLE"].toString(), TagLib::String("A Title"));
  }
}

// Eight parity words per column of stride 5880 can correct four errors at unknown places. Two
// bursts of 5880 put two errors in each column, which is repairable. Two of 14700, two and a half
// strides each, put five or six in some columns. One of 23520 + 588 is four strides and a sector,
// so 588 columns get a fifth error. Both of the latter must be refused.
INSTANTIATE_TEST_SUITE_P(
    Rips, CliRepairCases,
    ::testing::Values(
        RepairCase{"wav_one_track", false, {{50000, 5880}}, 0, "Track 2: 5880 samples corrected"},
        RepairCase{"flac_two_tracks",
                   true,
                   {{10000, 5880}, {85000, 5880}},
                   0,
                   "Track 3: 5880 samples corrected"},
        RepairCase{"wav_two_tracks_beyond",
                   false,
                   {{10000, 14700}, {84000, 14700}},
                   1,
                   "CTDB: differs, cannot be repaired"},
        RepairCase{"flac_one_track_beyond",
                   true,
                   {{45000, 23520 + 588}},
                   1,
                   "CTDB: differs, cannot be repaired"},
        RepairCase{"nothing_damaged", false, {}, 0, "Nothing to repair"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a repair stopped at any moment leaves: the original moved aside, alone or beside a
// repaired file not yet verified. The next repair puts the original back and does it all.
class CliRepairInterrupted : public CliRepair, public ::testing::WithParamInterface<bool> {};

TEST_P(CliRepairInterrupted, TheNextRepairStartsFromTheOriginal) {
  const std::vector<int16_t> damaged = Damaged(m_good, {{50000, 2000}});
  WriteRip(damaged);
  ASSERT_TRUE(QFile::rename(Track(1), Track(1) + ".damaged"));
  if (GetParam()) {
    // All 41160 samples of track 2 are wrong here, seven errors in each column and beyond the
    // parity's power. A repair that started from this file instead of the one set aside could not
    // succeed.
    const std::vector<int16_t> unverified = Damaged(m_good, {{41160, 41160}});
    WriteTrack(Track(1), unverified.data() + 2 * 41160, kTrackSamples[1], false);
  }
  const ToolRun run = Exec({"repair", Cue()});
  ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("is back from an interrupted repair")) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Track 2: 2000 samples corrected")) << run.out.toStdString();
  EXPECT_TRUE(RipWords() == m_good);
  EXPECT_EQ(Leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(States, CliRepairInterrupted, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "beside_a_repaired_file" : "aside");
                         });

// The program itself killed (SIGKILL) while it repairs, held at each step where the files are
// in between: the original samples outlive it, under their own name or as NAME.damaged, and the
// next repair finishes the job.
struct KillCase {
  const char* step;  // where the repair is held and killed
  bool flac;
  bool originalInPlace;  // the original is still under its own name
  bool repairedInPlace;  // the repaired file, not yet checked, is under the name
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.step << (c.flac ? " flac" : " wav");
}

class CliRepairKilled : public CliRepair, public ::testing::WithParamInterface<KillCase> {};

TEST_P(CliRepairKilled, TheOriginalOutlivesTheKillAndTheNextRepairFinishes) {
  const KillCase& c = GetParam();
  m_flac = c.flac;
  WriteRip(Damaged(m_good, {{50000, 2000}}));
  const std::vector<int16_t> original = ReadTrack(Track(1));
  // The second track's words in the good disc, from 82320 up to but not including 164640.
  const std::vector<int16_t> good(m_good.begin() + 2 * 41160, m_good.begin() + 2 * 82320);
  // If the damaged and the good track were equal, the comparisons after the kill could not tell
  // which file is which.
  ASSERT_NE(original, good);

  QProcess p;
  // The hold goes into a copy of the environment, so the second repair below, run with m_env, is
  // not held.
  QProcessEnvironment env = m_env;
  env.insert("QUILLMERE_TEST_REPAIR_HOLD", c.step);
  p.setProcessEnvironment(env);
  p.start(qm::test::RipToolPath(), {"repair", Cue()});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray said;
  const QByteArray held = QByteArray("repair held at ") + c.step;
  // Output is gathered over several reads, as the message may arrive in pieces. The wait also ends
  // when the process exits, so a tool that never reaches the step fails at once instead of after a
  // minute; the next assertion tells the two endings apart.
  const bool holding = qm::test::WaitWithEvents(
      [&] {
        said += p.readAllStandardError();
        return said.contains(held) || p.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(holding && said.contains(held)) << said.toStdString();
  p.kill();
  ASSERT_TRUE(p.waitForFinished());
  // Qt reports a process ended by a signal as a crash, so this shows that the kill ended it and
  // not an exit of its own.
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);

  const std::vector<int16_t> named = ReadTrack(Track(1));
  const std::vector<int16_t> aside = ReadTrack(Track(1) + ".damaged");
  // At "aside" nothing is under the track's name, so `named` is empty and equals neither the
  // original nor the good samples. At "written" it is the `.damaged` file that is absent.
  EXPECT_EQ(named == original, c.originalInPlace);
  EXPECT_EQ(aside == original, !c.originalInPlace);
  EXPECT_EQ(named == good, c.repairedInPlace);
  // Killed before the repaired file is in place, it is left under its temporary name.
  auto parts = [&] { return QDir(m_folder).entryList({"*.part-*"}, QDir::Files | QDir::Hidden); };
  EXPECT_EQ(parts().size(), c.repairedInPlace ? 0 : 1);

  const ToolRun again = Exec({"repair", Cue()});
  ASSERT_EQ(again.status, 0) << again.out.toStdString() << again.err.toStdString();
  EXPECT_TRUE(again.out.contains("Track 2: 2000 samples corrected")) << again.out.toStdString();
  EXPECT_TRUE(RipWords() == m_good);
  EXPECT_EQ(Leftovers(), QStringList());
  EXPECT_EQ(parts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Steps, CliRepairKilled,
                         ::testing::Values(KillCase{"written", false, true, false},
                                           KillCase{"aside", false, false, false},
                                           KillCase{"swapped", false, false, true},
                                           KillCase{"aside", true, false, false},
                                           KillCase{"swapped", true, false, true}),
                         [](const auto& info) {
                           return std::string(info.param.step) +
                                  (info.param.flac ? "_flac" : "_wav");
                         });

TEST_F(CliRepair, WithoutAKeptParityTheDatabasesIsUsed) {
  WriteRip(Damaged(m_good, {{60000, 300}}), false);
  // The checksum is padded to eight hex digits. The toc lists the tracks' first sectors and then
  // the disc's end: 70 + 70 + 62 = 202. `hasparity` is the path the fake server answers with
  // GoodParity().
  m_answer = QStringLiteral(
                 "<ctdb><entry confidence=\"3\" crc32=\"%1\" npar=\"8\" stride=\"5880\" "
                 "hasparity=\"/parity/9\" toc=\"0:70:140:202\"/></ctdb>")
                 .arg(GoodCrc(), 8, 16, QLatin1Char('0'))
                 .toUtf8();
  const ToolRun run = Exec({"repair", Cue()});
  ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("CTDB: differs in 300 samples, can be repaired"));
  EXPECT_TRUE(run.out.contains("Track 2: 300 samples corrected")) << run.out.toStdString();
  EXPECT_TRUE(RipWords() == m_good);
  // One request for the lookup and one for the parity.
  EXPECT_EQ(m_server.RequestCount(), 2);
  EXPECT_TRUE(QFile::exists(m_folder + "/Quillmere repair.log"));
}

TEST_F(CliRepair, NothingIsSentWithoutLookupsAndALossyRipIsRefused) {
  WriteRip(Damaged(m_good, {{60000, 300}}), false);
  const ToolRun off = Exec({"repair", "--no-lookup", Cue()});
  EXPECT_EQ(off.status, 1);
  EXPECT_TRUE(off.out.contains("CTDB: not verified: lookups are off")) << off.out.toStdString();
  EXPECT_EQ(m_server.RequestCount(), 0);

  // Opening for writing truncates the sheet, which now names an MP3 that does not exist in the
  // folder, so the refusal cannot depend on reading its audio. Its status is 2, apart from the 1
  // of a rip that could not be verified or repaired.
  QFile cue(Cue());
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write("FILE \"1.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  // Closed here because the tool reads the sheet while `cue` is still in scope; buffered bytes
  // might otherwise not be on disk yet.
  cue.close();
  const ToolRun lossy = Exec({"repair", Cue()});
  EXPECT_EQ(lossy.status, 2);
  EXPECT_TRUE(
      lossy.err.contains("is lossy and cannot be repaired: re-encode it from a repaired "
                         "lossless rip"))
      << lossy.err.toStdString();
}

}  // namespace
