// The merge of a disc's own text with a looked-up release.
#include "release.h"

#include <gtest/gtest.h>

using namespace qm::lookup;
using qm::metadata::DiscMetadata;
using qm::metadata::Source;

namespace {

// With no title given, the track carries only its number, so a title seen after a merge must have
// come from the looked-up release.
qm::metadata::TrackMetadata Track(int number, const qm::metadata::Text& title = {}) {
  qm::metadata::TrackMetadata t;
  t.number = number;
  t.title = title;
  return t;
}

// Every text here is marked MusicBrainz, so a source of CdText after a merge can only come from
// the disc. Release and recording ids are left unset; the test that needs them adds them.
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
  // The list counts from zero and track numbers from one, so this is track 2, the middle row of
  // the table below.
  disc.tracks[1].title = {"Pressed Two", Source::CdText};

  const DiscMetadata merged = MergeRelease(disc, LookedUp());
  EXPECT_EQ(merged.album.value, "Pressed Album");
  EXPECT_EQ(merged.album.source, Source::CdText);
  EXPECT_EQ(merged.albumArtist.value, "Looked-up Artist");
  EXPECT_EQ(merged.albumArtist.source, Source::MusicBrainz);
  EXPECT_EQ(merged.year.source, Source::MusicBrainz);
  // Titles and sources are checked together, since a merge could keep the right text but label it
  // with the other side's source.
  const struct {
    int number;
    const char* title;
    Source source;
  } rows[] = {{1, "Found 1", Source::MusicBrainz},
              {2, "Pressed Two", Source::CdText},
              {3, "Found 3", Source::MusicBrainz}};
  for (const auto& row : rows) {
    // The lookup by number gives a pointer, so a missing track must end the test here, before the
    // next lines dereference it.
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

TEST(MergeRelease, TheReleasesIdsComeWholeAndOnlyOnce) {
  Release found = LookedUp();
  found.metadata.release.releaseId = "r-found";
  found.metadata.release.date = "2004-06-01";
  // Each id holds its track's number, so an id given to the wrong track would show: track 2 must
  // get "rec 2".
  for (auto& t : found.metadata.tracks) t.recordingId = QString("rec %1").arg(t.number);
  DiscMetadata disc;
  for (int n = 1; n <= 3; ++n) disc.tracks.append(Track(n));

  const DiscMetadata merged = MergeRelease(disc, found);
  EXPECT_EQ(merged.release.releaseId, "r-found");
  EXPECT_EQ(merged.release.date, "2004-06-01");
  EXPECT_EQ(merged.Track(2)->recordingId, "rec 2");

  // Metadata that has a release keeps it and its tracks' ids: no mix of two releases.
  Release other = found;
  other.metadata.release.releaseId = "r-other";
  for (auto& t : other.metadata.tracks) t.recordingId = QString("other %1").arg(t.number);
  DiscMetadata partial = merged;
  // Track 1 now has a gap that "other 1" could fill. It must stay empty, because the metadata
  // already belongs to "r-found".
  partial.tracks[0].recordingId.clear();
  const DiscMetadata again = MergeRelease(partial, other);
  EXPECT_EQ(again.release.releaseId, "r-found");
  EXPECT_EQ(again.Track(1)->recordingId, "");
  EXPECT_EQ(again.Track(2)->recordingId, "rec 2");
}

}  // namespace
