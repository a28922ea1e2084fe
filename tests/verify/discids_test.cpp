// Disc identifiers from tables of contents: published ids of two real discs with data tracks,
// and a plain recomputation from the definitions for the other layouts.
#include "discids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qm::verify::DiscIds;
using qm::verify::DiscToc;

// A table of contents from track starts in LBA; `data` lists the 1-based data tracks.
DiscToc Toc(const std::vector<uint32_t>& starts, uint32_t leadOut, std::vector<int> data = {}) {
  DiscToc toc;
  for (size_t i = 0; i < starts.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    toc.tracks.push_back(
        {number, starts[i], std::find(data.begin(), data.end(), number) != data.end()});
  }
  toc.leadOut = leadOut;
  return toc;
}

// The definitions: id1 sums the audio tracks' starts and the lead-out; id2 weights each start
// (at least 1) by its place among the audio tracks and the lead-out by that count plus one;
// the CDDB id is (digit sums of every track's start second, counting the 2-second lead-in) mod
// 255, the disc's seconds and the track count.
DiscIds Recompute(const DiscToc& toc) {
  DiscIds ids;
  uint32_t place = 0, digits = 0;
  for (const auto& t : toc.tracks) {
    for (uint32_t s = (t.lba + 150) / 75; s > 0; s /= 10) digits += s % 10;
    if (t.data) continue;
    ++place;
    ids.id1 += t.lba;
    ids.id2 += std::max<uint32_t>(t.lba, 1) * place;
  }
  ids.audioTracks = static_cast<int>(place);
  ids.id1 += toc.leadOut;
  ids.id2 += toc.leadOut * (place + 1);
  const uint32_t length = (toc.leadOut + 150) / 75 - (toc.tracks[0].lba + 150) / 75;
  ids.cddb = (digits % 255) << 24 | length << 8 | uint32_t(toc.tracks.size());
  return ids;
}

struct Case {
  const char* name;
  DiscToc toc;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DiscIdTable : public ::testing::TestWithParam<Case> {};

TEST_P(DiscIdTable, IdsFollowTheDefinitions) {
  const DiscToc& toc = GetParam().toc;
  const DiscIds want = Recompute(toc);
  const DiscIds got = qm::verify::ComputeDiscIds(toc);
  EXPECT_EQ(got.audioTracks, want.audioTracks);
  EXPECT_EQ(got.id1, want.id1);
  EXPECT_EQ(got.id2, want.id2);
  EXPECT_EQ(got.cddb, want.cddb);
}

DiscToc NinetyNine() {
  std::vector<uint32_t> starts;
  for (uint32_t i = 0; i < 99; ++i) starts.push_back(i * 3000 + (i % 7) * 13);
  return Toc(starts, 99 * 3000 + 500);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DiscIdTable,
    ::testing::Values(Case{"one_track", Toc({0}, 18000)},
                      Case{"one_track_after_a_pregap", Toc({183}, 45211)},
                      Case{"data_track_first", Toc({0, 30000, 41234}, 60000, {1})},
                      Case{"data_track_last", Toc({0, 20000, 50000}, 90000, {3})},
                      Case{"ninety_nine_tracks", NinetyNine()}),
    [](const auto& info) { return std::string(info.param.name); });

// Ids as published for two real discs (the database's own client and others agree on them).
TEST(DiscIdsOfRealDiscs, EnhancedAndMixedModeDiscs) {
  // Ten audio tracks, then a data track in a second session.
  const DiscToc enhanced =
      Toc({0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305, 281585}, 333651,
          {11});
  EXPECT_EQ(qm::verify::ComputeDiscIds(enhanced).ArDiscId(), "010-00164419-00b9f6e2-9e11600b");

  // A data track first, then 28 audio tracks (starts given with the lead-in, as published).
  const std::vector<uint32_t> withLeadIn = {
      150,    66728,  76502,  85963,  93760,  104048, 116066, 124743, 134206, 142916,
      151852, 160720, 169425, 178731, 188459, 196711, 206354, 214845, 223686, 225746,
      226384, 232668, 239447, 239931, 244989, 254264, 260066, 261222, 261674};
  std::vector<uint32_t> starts;
  for (uint32_t s : withLeadIn) starts.push_back(s - 150);
  const DiscToc mixed = Toc(starts, 261976 - 150, {1});
  EXPECT_EQ(qm::verify::ComputeDiscIds(mixed).ArDiscId(), "028-00517a54-05a845d2-af0da31d");
}

TEST(DiscIdNames, FileNameAndThreeFolders) {
  DiscIds ids;
  ids.audioTracks = 7;
  ids.id1 = 0x000abcde;
  ids.id2 = 0x00f00001;
  ids.cddb = 0x5a0b2c07;
  EXPECT_EQ(ids.ArFileName(), "dBAR-007-000abcde-00f00001-5a0b2c07.bin");
  EXPECT_EQ(ids.ArPath(), "e/d/c/dBAR-007-000abcde-00f00001-5a0b2c07.bin");
  EXPECT_EQ(ids.CddbText(), "5a0b2c07");
}

TEST(DiscToc, TheLastAudioTrackComesBeforeTheDataSession) {
  EXPECT_EQ(Toc({0, 20000, 50000}, 90000, {3}).LastAudioNumber(), 2);
  EXPECT_EQ(Toc({0, 20000}, 90000, {1, 2}).LastAudioNumber(), 0);
}

}  // namespace
