// The merge of a disc's own text with a looked-up release.
#include "release.h"

#include <gtest/gtest.h>

using namespace qm::lookup;
using qm::metadata::DiscMetadata;
using qm::metadata::Source;

namespace {

qm::metadata::TrackMetadata Track(int number, const qm::metadata::Text& title = {}) {
  qm::metadata::TrackMetadata t;
  t.number = number;
  t.title = title;
  return t;
}

Release LookedUp() {
  Release r;
  r.metadata.album = {"Looked-up Album", Source::MusicBrainz};
  r.metadata.albumArtist = {"Looked-up Artist", Source::MusicBrainz};
  r.metadata.year = {"2004", Source::MusicBrainz};
  for (int n = 1; n <= 3; ++n)
    r.metadata.tracks.append(Track(n, {QString("Found %1").arg(n), Source::MusicBrainz}));
  return r;
}

TEST(MergeRelease, TheDiscsOwnTextWinsAndLookupsFillTheRest) {
  DiscMetadata disc;
  disc.album = {"Pressed Album", Source::CdText};
  for (int n = 1; n <= 3; ++n) disc.tracks.append(Track(n));
  disc.tracks[1].title = {"Pressed Two", Source::CdText};

  const DiscMetadata merged = MergeRelease(disc, LookedUp());
  EXPECT_EQ(merged.album.value, "Pressed Album");
  EXPECT_EQ(merged.album.source, Source::CdText);
  EXPECT_EQ(merged.albumArtist.value, "Looked-up Artist");
  EXPECT_EQ(merged.albumArtist.source, Source::MusicBrainz);
  EXPECT_EQ(merged.year.source, Source::MusicBrainz);
  const struct {
    int number;
    const char* title;
    Source source;
  } rows[] = {{1, "Found 1", Source::MusicBrainz},
              {2, "Pressed Two", Source::CdText},
              {3, "Found 3", Source::MusicBrainz}};
  for (const auto& row : rows) {
    ASSERT_NE(merged.Track(row.number), nullptr) << row.number;
    EXPECT_EQ(merged.Track(row.number)->title.value, row.title) << row.number;
    EXPECT_EQ(merged.Track(row.number)->title.source, row.source) << row.number;
  }
}

TEST(MergeRelease, ADiscWithoutTrackEntriesTakesTheReleasesTracks) {
  const DiscMetadata merged = MergeRelease(DiscMetadata{}, LookedUp());
  ASSERT_EQ(merged.tracks.size(), 3);
  EXPECT_EQ(merged.Track(3)->title.value, "Found 3");
}

}  // namespace
