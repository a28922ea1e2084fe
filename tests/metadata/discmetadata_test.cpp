/*
 * Checks how two records of one disc are merged and read back. FillMissing copies into its first
 * argument what is unknown there, along with the value's source, and TrackArtist falls back to the
 * album artist. The disc under test starts from TwoTracks in each case, so a value seen later can
 * be traced by its text and source.
 */
#include "discmetadata.h"

#include <gtest/gtest.h>

using namespace qm::metadata;

namespace {

DiscMetadata TwoTracks() {
  DiscMetadata d;
  d.tracks.resize(2);
  d.tracks[0].number = 1;
  d.tracks[1].number = 2;
  return d;
}

}  // namespace

TEST(DiscMetadata, FillMissingKeepsKnownValuesAndTheirSource) {
  DiscMetadata disc = TwoTracks();
  disc.album = {"From CD-TEXT", Source::CdText};
  disc.tracks[0].title = {"Own title", Source::CdText};

  DiscMetadata found = TwoTracks();
  found.album = {"Looked up", Source::MusicBrainz};
  found.albumArtist = {"Artist", Source::MusicBrainz};
  found.tracks[0].title = {"Other title", Source::MusicBrainz};
  found.tracks[1].title = {"Second", Source::MusicBrainz};
  FillMissing(disc, found);

  EXPECT_EQ(disc.album.value, "From CD-TEXT");
  EXPECT_EQ(disc.album.source, Source::CdText);
  EXPECT_EQ(disc.albumArtist.value, "Artist");
  EXPECT_EQ(disc.albumArtist.source, Source::MusicBrainz);
  EXPECT_EQ(disc.tracks[0].title.value, "Own title");
  EXPECT_EQ(disc.tracks[1].title.value, "Second");
  EXPECT_EQ(disc.tracks[1].title.source, Source::MusicBrainz);
}

TEST(DiscMetadata, FillMissingAddsNoTracksAndIgnoresUnknownNumbers) {
  DiscMetadata disc = TwoTracks();
  DiscMetadata found;
  found.tracks.resize(1);
  // Tracks are paired by number, not by position: paired by position, "Ghost" would land in the
  // first track.
  found.tracks[0].number = 3;
  found.tracks[0].title = {"Ghost", Source::GnuDb};
  FillMissing(disc, found);
  ASSERT_EQ(disc.tracks.size(), 2);
  EXPECT_FALSE(disc.tracks[0].title.Known());
  EXPECT_EQ(disc.Track(3), nullptr);
}

TEST(DiscMetadata, TrackArtistFallsBackToTheAlbumArtist) {
  DiscMetadata disc = TwoTracks();
  disc.albumArtist = {"Band", Source::CdText};
  disc.tracks[1].artist = {"Guest", Source::CdText};
  EXPECT_EQ(disc.TrackArtist(1).value, "Band");
  EXPECT_EQ(disc.TrackArtist(2).value, "Guest");
  // Track 9 does not exist, and the lookup still gives the album artist.
  EXPECT_EQ(disc.TrackArtist(9).value, "Band");
}
