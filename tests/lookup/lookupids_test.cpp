// Disc ids of generated images, checked against the ids' published definitions computed here.
#include "lookupids.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "discfixture.h"

using namespace qm::lookup;
using qm::test::FixtureDisc;
using qm::test::FixtureTrack;

namespace {

// What the ids cover, lead-in included, worked out from the fixture's layout.
struct ExpectedToc {
  int first = 1, last = 0, leadOut = 0;
  QVector<int> offsets;
  QVector<int> allOffsets;  // every track, data tracks too
  int realLeadOut = 0;      // the disc's own lead-out
};

ExpectedToc Layout(const FixtureDisc& disc) {
  ExpectedToc toc;
  int position = 0, audioEnd = 0;
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const FixtureTrack& t = disc.tracks[i];
    position += static_cast<int>(t.pregapSectors);
    toc.allOffsets.append(position + 150);
    if (!t.data) {
      toc.offsets.append(position + 150);
      toc.last = static_cast<int>(i) + 1;
    } else if (toc.last == static_cast<int>(i)) {
      audioEnd = position;  // a trailing data track ends the audio
    }
    position += static_cast<int>(t.sectors);
  }
  toc.leadOut = (toc.last == static_cast<int>(disc.tracks.size()) ? position : audioEnd) + 150;
  toc.realLeadOut = position + 150;
  return toc;
}

// SHA-1 of the hex text of first, last and the 100 offsets (lead-out first), in base64 with
// ".", "_" and "-" for "+", "/" and "=".
QString MusicBrainzIdOf(const ExpectedToc& toc) {
  QByteArray text = QString::asprintf("%02X%02X", toc.first, toc.last).toLatin1();
  for (int i = 0; i < 100; ++i) {
    // Slot 0 holds the lead-out and slot n track n, or zero when the disc has no such track. The
    // text is therefore 4 + 100 * 8 = 804 characters for any disc.
    const int offset =
        i == 0 ? toc.leadOut : (i >= toc.first && i <= toc.last ? toc.offsets[i - toc.first] : 0);
    text += QString::asprintf("%08X", offset).toLatin1();
  }
  QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
  // The 20 bytes of a SHA-1 make 28 base64 characters with one "=" at the end, so these ids end in
  // "-".
  id.replace('+', '.').replace('/', '_').replace('=', '-');
  return QString::fromLatin1(id);
}

// (sum of the digit sums of each track's start in seconds) mod 255, the disc's length in
// seconds and the track count, over every track of the disc up to its real lead-out.
QString CddbIdOf(const QVector<int>& offsets, int leadOut) {
  int n = 0;
  for (int offset : offsets)
    for (int s = offset / 75; s > 0; s /= 10) n += s % 10;
  const int seconds = leadOut / 75 - offsets[0] / 75;
  const unsigned id =
      (unsigned(n % 0xff) << 24) | (unsigned(seconds) << 8) | unsigned(offsets.size());
  return QString::asprintf("%08x", id);
}

FixtureDisc WithPregaps() {
  FixtureDisc disc = qm::test::AudioDisc({3.5, 1, 62.2, 0.4});
  disc.tracks[1].pregapSectors = 75;
  disc.tracks[3].pregapSectors = 11;
  return disc;
}

FixtureDisc Enhanced() {
  FixtureDisc disc = qm::test::AudioDisc({2, 3});
  disc.tracks.push_back(FixtureTrack{300, true, 0, {}, {}, {}, {}});
  return disc;
}

FixtureDisc ManyTracks(int count) {
  return qm::test::AudioDisc(std::vector<double>(size_t(count), 0.4));
}

struct IdCase {
  const char* name;
  FixtureDisc disc;
};

void PrintTo(const IdCase& c, std::ostream* os) {
  *os << c.name;
}

class DiscIdsTest : public ::testing::TestWithParam<IdCase> {
 protected:
  // Runs once before the first case, not between cases, so each case works with the drive number
  // its own image was given.
  static void SetUpTestSuite() { BASS_CD_ResetDrives(); }
  qm::test::TempDir m_dir;
};

TEST_P(DiscIdsTest, IdsOfAnImageFollowTheirDefinitions) {
  const FixtureDisc& disc = GetParam().disc;
  const auto image = qm::test::WriteFixture(m_dir.path(), "disc", disc);
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  ASSERT_NE(drive, DWORD(-1));
  QString error;
  const std::optional<DiscIds> ids = ReadDiscIds(drive, &error);
  ASSERT_TRUE(ids) << error.toStdString();
  const ExpectedToc expected = Layout(disc);
  EXPECT_EQ(ids->first, expected.first);
  EXPECT_EQ(ids->last, expected.last);
  EXPECT_EQ(ids->leadOut, expected.leadOut);
  EXPECT_EQ(ids->offsets, expected.offsets);
  EXPECT_EQ(ids->musicBrainz, MusicBrainzIdOf(expected));
  EXPECT_EQ(ids->cddb, CddbIdOf(expected.allOffsets, expected.realLeadOut));
  EXPECT_EQ(ids->cddbOffsets, expected.allOffsets);
  EXPECT_EQ(ids->cddbSeconds, expected.realLeadOut / 75);
  EXPECT_TRUE(ids->submissionUrl.startsWith("http")) << ids->submissionUrl.toStdString();
  EXPECT_TRUE(ids->submissionUrl.contains(ids->musicBrainz));
  EXPECT_TRUE(ids->submissionUrl.contains(ids->Toc('+'))) << ids->submissionUrl.toStdString();
}

// Ninety-nine tracks fill the last of the 100 slots that MusicBrainzIdOf hashes.
INSTANTIATE_TEST_SUITE_P(Images, DiscIdsTest,
                         ::testing::Values(IdCase{"OneTrack", qm::test::AudioDisc({4})},
                                           IdCase{"PregapsAndOddLengths", WithPregaps()},
                                           IdCase{"TrailingDataTrack", Enhanced()},
                                           IdCase{"NinetyNineTracks", ManyTracks(99)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscIds, AnEnhancedCdsAudioEndsOneSessionGapBeforeItsDataTrack) {
  DiscToc toc;
  toc.tracks = {{1, 0, false}, {2, 20000, false}, {3, 60000, true}};
  toc.leadOutLba = 90000;
  QString error;
  const auto ids = ComputeDiscIds(toc, &error);
  ASSERT_TRUE(ids) << error.toStdString();
  EXPECT_EQ(ids->last, 2);
  EXPECT_EQ(ids->leadOut, 60000 - kSessionGapSectors + kLeadInSectors);
  EXPECT_EQ(ids->Toc(' '), QString("1 2 %1 150 20150").arg(ids->leadOut));
  EXPECT_EQ(ids->musicBrainz, MusicBrainzIdOf({1, 2, ids->leadOut, {150, 20150}, {}, 0}));
}

// A real enhanced CD (ten audio tracks, a data track in a second session): MusicBrainz files it
// under the audio session alone, GnuDB and the AccurateRip database under the whole disc.
TEST(DiscIds, AnEnhancedCdKeepsItsMusicBrainzIdAndGetsTheWholeDiscsCddbId) {
  DiscToc toc;
  const int starts[] = {0,      12617,  40337,  63075,  93260, 117965,
                        151715, 184190, 215110, 247305, 281585};
  for (int i = 0; i < 11; ++i) toc.tracks.append({i + 1, starts[i], i == 10});
  toc.leadOutLba = 333651;
  QString error;
  const auto ids = ComputeDiscIds(toc, &error);
  ASSERT_TRUE(ids) << error.toStdString();
  EXPECT_EQ(ids->musicBrainz, "9AQWqQ0eCCwktwPPrIUIYkUw2Uo-");
  EXPECT_EQ(ids->TrackCount(), 10);
  EXPECT_EQ(ids->cddb, "9e11600b");
  EXPECT_EQ(ids->cddbOffsets.size(), 11);
  EXPECT_EQ(ids->cddbOffsets.back(), 281585 + 150);
  EXPECT_EQ(ids->cddbSeconds, (333651 + 150) / 75);
}

TEST(DiscIds, TablesThatMakeNoDiscAreRefused) {
  struct Bad {
    const char* name;
    DiscToc toc;
  };
  const Bad cases[] = {
      {"no tracks", {{}, 100}},
      {"only data", {{{1, 0, true}}, 100}},
      {"starts out of order", {{{1, 50, false}, {2, 40, false}}, 100}},
      {"numbers skip", {{{1, 0, false}, {3, 40, false}}, 100}},
      {"lead-out first", {{{1, 0, false}, {2, 40, false}}, 30}},
  };
  for (const Bad& c : cases) {
    // Declared inside the loop so that a reason left by one case cannot satisfy the check of the
    // next.
    QString error;
    EXPECT_FALSE(ComputeDiscIds(c.toc, &error)) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
}

TEST(DiscIds, ADriveWithoutADiscGivesAReason) {
  QString error;
  EXPECT_FALSE(ReadDiscIds(9999, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
