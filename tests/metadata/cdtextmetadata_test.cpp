/*
 * Builds disc metadata from CD-Text maps and compares it with the values expected for each disc. A
 * case gives one audio flag per track and maps of titles and performers, and the result must have
 * one numbered entry per flag, whatever the maps hold. Year and genre must stay unknown, as
 * nothing in the input supplies them. The last test counts the audio tracks of discs built the
 * same way.
 */
#include "cdtextmetadata.h"

#include <gtest/gtest.h>

using namespace qm::metadata;

namespace {

struct Expected {
  QString album, albumArtist;
  QStringList titles, artists;  // by track, "" for unknown
};

struct BuilderCase {
  const char* name;
  QVector<bool> audio;
  // Key 0 is the disc itself and key n is track n, so title 0 becomes the album and performer 0
  // the album artist. Keys past the last track are ignored.
  std::map<int32_t, QString> titles, performers;
  Expected expected;
};

void PrintTo(const BuilderCase& c, std::ostream* os) {
  *os << c.name;
}

class FromCdTextTest : public ::testing::TestWithParam<BuilderCase> {};

// Ties value and source together: an empty value must have no source, so blank CD-Text cannot pass
// for known text.
void ExpectText(const Text& text, const QString& value, const std::string& what) {
  EXPECT_EQ(text.value, value) << what;
  EXPECT_EQ(text.source, value.isEmpty() ? Source::None : Source::CdText) << what;
}

TEST_P(FromCdTextTest, GivesTheDiscsValuesAndNothingElse) {
  const BuilderCase& c = GetParam();
  const DiscMetadata disc = FromCdText(c.audio, c.titles, c.performers);
  ExpectText(disc.album, c.expected.album, "album");
  ExpectText(disc.albumArtist, c.expected.albumArtist, "album artist");
  EXPECT_FALSE(disc.year.Known());
  EXPECT_FALSE(disc.genre.Known());
  // Stops the test on a wrong count, since the loop below indexes c.audio by the result's tracks.
  ASSERT_EQ(disc.tracks.size(), c.audio.size());
  for (qsizetype i = 0; i < disc.tracks.size(); ++i) {
    const TrackMetadata& t = disc.tracks[i];
    EXPECT_EQ(t.number, i + 1);
    EXPECT_EQ(t.audio, c.audio[i]);
    // Tracks count from 1 and these lists from 0; value() gives an empty string past the end of a
    // list, which ExpectText reads as unknown.
    ExpectText(t.title, c.expected.titles.value(i), "title " + std::to_string(i + 1));
    ExpectText(t.artist, c.expected.artists.value(i), "artist " + std::to_string(i + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, FromCdTextTest,
    ::testing::Values(BuilderCase{"NoCdText", {true, true}, {}, {}, {"", "", {"", ""}, {"", ""}}},
                      BuilderCase{"FullUtf8",
                                  {true, true, false},
                                  {{0, "Études & Nocturnes"}, {1, "Ça = ça"}, {2, "Ωmega"}},
                                  {{0, "Zoë Quartet"}, {2, "Guest Ünder"}},
                                  {"Études & Nocturnes",
                                   "Zoë Quartet",
                                   {"Ça = ça", "Ωmega", ""},
                                   {"", "Guest Ünder", ""}}},
                      BuilderCase{"BlankValuesAreUnknownAndOthersTrimmed",
                                  {true, true},
                                  {{0, "  "}, {1, " Padded \t"}},
                                  {{0, ""}, {2, " B "}},
                                  {"", "", {"Padded", ""}, {"", "B"}}},
                      BuilderCase{"NumbersBeyondTheDiscIgnored",
                                  {true},
                                  {{1, "One"}, {5, "Ghost"}},
                                  {{3, "Nobody"}},
                                  {"", "", {"One"}, {""}}}),
    [](const ::testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

TEST(FromCdText, AudioTrackCountLeavesDataTracksOut) {
  EXPECT_EQ(AudioTrackCount(FromCdText({false, true, true}, {}, {})), 2);
  EXPECT_EQ(AudioTrackCount(FromCdText({}, {}, {})), 0);
}

}  // namespace
