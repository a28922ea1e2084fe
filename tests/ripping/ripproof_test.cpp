// The window's ripping job proving its rip: each ripped row shows its AccurateRip result after
// Duration, the completion message stays as it was with the rip log named in its details.
#include <QCheckBox>
#include <QFile>
#include <QTreeWidget>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "discids.h"
#include "ripfixture.h"
#include "trackrow.h"

namespace qm::ripping::test {
namespace {

// Runs the window's ripping job on small generated discs and checks what it leaves behind: the
// result column, the completion box, the rip log, the cue sheet and the WAV files. The fixture
// points the database address at a local server through an environment variable, so a test
// prepares the server's answer or changes the address before it calls RunJob. Rows are ticked by
// number from 1, while Column and Pcm count from 0. The last test opens the ripped cue sheet as a
// disc and compares its decoded audio with the source's.
constexpr int kColumn = cd::kAccurateRipColumn;

class ProofJob : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    // The variable belongs to the whole process, so its value is kept here for TearDown to put
    // back; otherwise later tests would inherit this server's address.
    m_oldUrl = qgetenv("QUILLMERE_ACCURATERIP_URL");
    qputenv("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl().toUtf8());
    LoadDisc(qm::test::AudioDisc({0.6, 0.8, 0.7}));
    SelectMode(1);
  }
  void TearDown() override {
    qputenv("QUILLMERE_ACCURATERIP_URL", m_oldUrl);
    RipJobFixture::TearDown();
  }

  QString Column(int row) const { return m_c.lsTracks->topLevelItem(row)->text(kColumn); }

  qm::test::ArServer m_server;
  QByteArray m_oldUrl;
};

TEST_F(ProofJob, RowsShowTheirResultsAndTheBoxNamesTheLog) {
  // Tracks back to back from sector 0: the ids as the definition gives them.
  verify::DiscToc toc;
  uint32_t start = 0;
  for (int i = 0; i < 3; ++i) {
    toc.tracks.push_back({i + 1, start, false});
    // Each start is the sum of the lengths before it: track 1's 0.6 s at 75 sectors a second is 45
    // sectors, so track 2 starts at 45. After the loop the sum is the lead-out.
    start += m_disc.tracks[i].sectors;
  }
  toc.leadOut = start;
  const verify::DiscIds ids = verify::ComputeDiscIds(toc);
  // Track 1 is passed as the disc's first and track 3 as its last, because AccurateRip leaves
  // samples at the disc's two outer ends out of its checksums.
  const auto r1 = qm::test::ComputeReference(Pcm(0), true, false);
  const auto r3 = qm::test::ComputeReference(Pcm(2), false, true);
  // Each pair is a confidence and a checksum, in track order. Track 1 matches with confidence 12,
  // which gives "✓ 12"; flipping the lowest bit of track 3's checksum forces the "✗". Track 2
  // isn't ripped, so its pair just holds the place.
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, {{12, r1.v2}, {3, 1}, {4, r3.v1 ^ 1}})});
  CheckRows({1, 3});
  RunJob();
  EXPECT_EQ(m_c.lsTracks->headerItem()->text(kColumn), "AccurateRip");
  EXPECT_EQ(Column(0), QStringLiteral("✓ 12"));
  EXPECT_EQ(Column(1), QString()) << "an unchecked row shows nothing";
  EXPECT_EQ(Column(2), QStringLiteral("✗"));
  ASSERT_FALSE(m_dialogs.boxes.empty());
  EXPECT_EQ(m_dialogs.boxes.back().text, CompletionFor(2));
  EXPECT_EQ(m_dialogs.boxes.back().caption, "Ripping Completed");
  const QString log = Out("Quillmere rip.log");
  EXPECT_TRUE(m_dialogs.boxes.back().details.contains(log))
      << m_dialogs.boxes.back().details.toStdString();
  EXPECT_TRUE(QFile::exists(log));
  EXPECT_TRUE(QFile::exists(Out("Quillmere rip.cue")));
}

TEST_F(ProofJob, NoDatabaseMeansNotVerifiedAndTheRipStands) {
  // Replaces the address SetUp stored, before the job runs; TearDown still restores the earlier
  // one.
  qputenv("QUILLMERE_ACCURATERIP_URL", "http://127.0.0.1:9/none/");
  CheckRows({2});
  RunJob();
  EXPECT_EQ(Column(1), QStringLiteral("not verified"));
  EXPECT_EQ(LastBox(), CompletionFor(1));
  EXPECT_TRUE(ReadWave(Out("TRACK2.WAV")).data == Pcm(1));
}

TEST_F(ProofJob, WithLookupsOffTheDatabaseIsNotAsked) {
  m_c.chkLookupOnline->setChecked(false);
  CheckRows({1, 2});
  RunJob();
  // The address still leads to this server, so a lookup made despite the setting would be recorded
  // here.
  EXPECT_TRUE(m_server.Requests().isEmpty()) << m_server.Requests().size() << " requests";
  EXPECT_EQ(Column(0), QStringLiteral("not verified"));
  EXPECT_EQ(Column(1), QStringLiteral("not verified"));
  EXPECT_EQ(LastBox(), CompletionFor(2));
  QFile log(Out("Quillmere rip.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The disc's line and each track's result.
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count("not verified: online lookups are off"), 3);
}

// The whole track as the engine decodes it from a drive.
std::vector<uint8_t> DecodeTrack(DWORD drive, DWORD index) {
  std::vector<uint8_t> pcm;
  const HSTREAM stream = BASS_CD_StreamCreate(drive, index, BASS_STREAM_DECODE);
  EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
  std::vector<uint8_t> block(20000);
  // A read may fill less than the block, so just the bytes returned are appended. Zero ends the
  // track and DWORD(-1) is an error; both leave the loop.
  for (DWORD got; (got = BASS_ChannelGetData(stream, block.data(), DWORD(block.size()))) != 0 &&
                  got != DWORD(-1);)
    pcm.insert(pcm.end(), block.begin(), block.begin() + got);
  BASS_StreamFree(stream);
  return pcm;
}

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(ProofJob, TheCueSheetCarriesTheDiscCodesAndPregapsAndPlaysBackTheSame) {
  qm::test::FixtureDisc disc = qm::test::AudioDisc({0.6, 0.8, 0.7});
  disc.title = "Album";
  disc.performer = "Artist";
  disc.catalog = "0724384260927";
  disc.tracks[0].title = "One";
  disc.tracks[0].isrc = "GBAYE0000001";
  disc.tracks[1].pregapSectors = 20;
  disc.tracks[2].isrc = "USRC17607839";
  LoadDisc(disc);
  // Taken after LoadDisc, so that it names the disc with the codes and pregap, not the one SetUp
  // loaded.
  const auto original = DWORD(m_state.CurrentDrive);
  CheckRows({1, 2, 3});
  RunJob();
  const QString cue = ReadText(Out("Quillmere rip.cue"));
  // Track 2's pregap is the end of TRACK1.WAV, after track 1's own 45 sectors.
  for (const char* expected : {"CATALOG 0724384260927\n", "TITLE \"Album\"\n",
                               "    TITLE \"One\"\n    ISRC GBAYE0000001\n",
                               // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text
                               "  TRACK 02 AUDIO\n    INDEX 00 00:00:45\nFILE \"TRACK2.WAV\" "
                               "WAVE\n    INDEX 01 00:00:00\n",
                               "  TRACK 03 AUDIO\n    ISRC USRC17607839\n"})
    EXPECT_TRUE(cue.contains(QString::fromUtf8(expected))) << expected << "\n" << cue.toStdString();
  // Tracks 1 and 3 have a code; the count shows that none is written for track 2.
  EXPECT_EQ(cue.count(QStringLiteral("ISRC")), 2) << cue.toStdString();

  const QString log = ReadText(Out("Quillmere rip.log"));
  for (const char* expected :
       {"\nCatalog:             0724384260927\n", "\n  ISRC:            GBAYE0000001\n",
        "\n  ISRC:            USRC17607839\n"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(expected))) << expected << "\n" << log.toStdString();
  EXPECT_EQ(log.count(QStringLiteral("ISRC:")), 2);

  const DWORD ripped = BASS_CD_AddImage(Out("Quillmere rip.cue").toUtf8().constData());
  ASSERT_TRUE(BASS_CD_IsReady(ripped)) << BASS_CD_GetDriveError(ripped);
  ASSERT_EQ(BASS_CD_GetTracks(ripped), 3u);
  EXPECT_STREQ(BASS_CD_GetID(ripped, BASS_CDID_UPC), "0724384260927");
  EXPECT_STREQ(BASS_CD_GetID(ripped, BASS_CDID_ISRC + 2), "USRC17607839");
  // The pregap is given in bytes, 2352 to an audio sector: 20 sectors are 47040 bytes. Track
  // indexes start at 0 here, so 1 is track 2.
  EXPECT_EQ(BASS_CD_GetTrackPregap(ripped, 1), 20u * 2352);
  for (DWORD t = 0; t < 3; ++t) {
    const std::vector<uint8_t> want = DecodeTrack(original, t);
    // Without this, two decodes that both failed would compare as equal empty vectors.
    EXPECT_FALSE(want.empty());
    EXPECT_TRUE(DecodeTrack(ripped, t) == want) << "track " << t + 1;
  }
}

}  // namespace
}  // namespace qm::ripping::test
