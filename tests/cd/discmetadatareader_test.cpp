// The disc's metadata record read from generated images through the engine.
#include "discmetadatareader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "discfixture.h"

namespace {

using qm::metadata::Source;
using namespace qm::test;

class DiscMetadataReaderTest : public ::testing::Test {
 protected:
  // The engine's list of drives outlives a single test, so it is reset before and after each one.
  // The variable is removed first, so that a value from the caller's environment has no effect on
  // the reset.
  void SetUp() override {
    unsetenv("QUILLMERE_DISC_IMAGES");
    BASS_CD_ResetDrives();
  }
  void TearDown() override { BASS_CD_ResetDrives(); }
  DWORD Add(const FixtureDisc& disc, const std::string& name) {
    // The engine reports a failed add as DWORD(-1), the highest value, not as a negative number.
    const DWORD drive = BASS_CD_AddImage(WriteFixture(m_dir.path(), name, disc).cuePath.c_str());
    EXPECT_NE(drive, DWORD(-1));
    return drive;
  }
  TempDir m_dir;
};

TEST_F(DiscMetadataReaderTest, Utf8CdTextWithADataTrack) {
  FixtureDisc disc = AudioDisc({1, 1, 1});
  // The fixture's tracks count from 0, so this makes track 3 the data track.
  disc.tracks[2].data = true;
  disc.title = "Ångström & Co";
  disc.performer = "Rökkur";
  disc.tracks[0].title = "a=b";
  disc.tracks[1].performer = "Gäst";
  QString warning;
  const auto meta = qm::cd::ReadDiscMetadata(Add(disc, "text"), &warning);
  EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
  EXPECT_EQ(meta.album.value, QString::fromUtf8("Ångström & Co"));
  EXPECT_EQ(meta.album.source, Source::CdText);
  EXPECT_EQ(meta.albumArtist.value, QString::fromUtf8("Rökkur"));
  ASSERT_EQ(meta.tracks.size(), 3);
  EXPECT_EQ(meta.tracks[0].title.value, "a=b");
  // TrackArtist takes track numbers from 1. Track 1 has no performer of its own and gets the
  // disc's; track 2 keeps "Gäst".
  EXPECT_EQ(meta.TrackArtist(1).value, QString::fromUtf8("Rökkur"));
  EXPECT_EQ(meta.TrackArtist(2).value, QString::fromUtf8("Gäst"));
  EXPECT_TRUE(meta.tracks[1].audio);
  EXPECT_FALSE(meta.tracks[2].audio);
}

// Without CD text the tracks are still listed and numbered, but titles and artists stay unknown.
TEST_F(DiscMetadataReaderTest, NoCdTextGivesNumbersOnly) {
  const auto meta = qm::cd::ReadDiscMetadata(Add(AudioDisc({1, 2}), "plain"));
  EXPECT_FALSE(meta.album.Known());
  EXPECT_FALSE(meta.albumArtist.Known());
  ASSERT_EQ(meta.tracks.size(), 2);
  EXPECT_EQ(meta.tracks[1].number, 2);
  EXPECT_FALSE(meta.tracks[1].title.Known());
  EXPECT_FALSE(meta.TrackArtist(2).Known());
}

TEST_F(DiscMetadataReaderTest, NoDiscGivesAnEmptyRecord) {
  const DWORD drive = Add(AudioDisc({1}), "gone");
  // Opening the door takes the disc away while the drive stays, so the read meets a valid drive
  // without tracks.
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  EXPECT_TRUE(qm::cd::ReadDiscMetadata(drive).tracks.isEmpty());
}

}  // namespace
