// The CDDB id of audio-only discs against libdiscid's freedb id for the same offsets. On enhanced
// discs the two differ on purpose (the CDDB id here counts the data track, the lookup's put to
// libdiscid leaves it out); the definitions' test covers those.
#include <discid/discid.h>
#include <gtest/gtest.h>

#include <memory>

#include "discids.h"

namespace {

using qm::verify::DiscToc;

struct DiscIdDeleter {
  void operator()(DiscId* disc) const { discid_free(disc); }
};

// libdiscid's freedb id for the table of contents, its offsets counting the 2-second lead-in.
std::string LibdiscidFreedbId(const DiscToc& toc) {
  std::unique_ptr<DiscId, DiscIdDeleter> disc(discid_new());
  int offsets[100] = {};
  offsets[0] = static_cast<int>(toc.leadOut + 150);
  for (size_t i = 0; i < toc.tracks.size(); ++i)
    offsets[i + 1] = static_cast<int>(toc.tracks[i].lba + 150);
  if (!disc || !discid_put(disc.get(), 1, static_cast<int>(toc.tracks.size()), offsets))
    return "libdiscid refused: " + std::string(disc ? discid_get_error_msg(disc.get()) : "");
  return discid_get_freedb_id(disc.get());
}

// Tracks of the given lengths in sectors, the first starting at `first`.
DiscToc AudioToc(uint32_t first, const std::vector<uint32_t>& lengths) {
  DiscToc toc;
  uint32_t lba = first;
  for (size_t i = 0; i < lengths.size(); ++i) {
    toc.tracks.push_back({static_cast<int>(i + 1), lba, false, 0});
    lba += lengths[i];
  }
  toc.leadOut = lba;
  return toc;
}

struct Case {
  const char* name;
  DiscToc toc;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CddbIdAgainstLibdiscid : public ::testing::TestWithParam<Case> {};

TEST_P(CddbIdAgainstLibdiscid, IsTheSame) {
  const DiscToc& toc = GetParam().toc;
  EXPECT_EQ(qm::verify::ComputeDiscIds(toc).CddbText().toStdString(), LibdiscidFreedbId(toc));
}

DiscToc LongDisc() {
  // 79:57 in 23 tracks of uneven lengths.
  std::vector<uint32_t> lengths;
  for (uint32_t i = 0; i < 22; ++i) lengths.push_back(10000 + (i * 7919) % 5000);
  uint32_t used = 0;
  for (uint32_t l : lengths) used += l;
  lengths.push_back((79 * 60 + 57) * 75 - used);
  return AudioToc(0, lengths);
}

DiscToc NinetyNineTracks() {
  std::vector<uint32_t> lengths;
  for (uint32_t i = 0; i < 99; ++i) lengths.push_back(300 + (i * 37) % 900);
  return AudioToc(0, lengths);
}

INSTANTIATE_TEST_SUITE_P(
    AudioDiscs, CddbIdAgainstLibdiscid,
    ::testing::Values(Case{"one_track", AudioToc(0, {18000})},
                      Case{"one_short_track", AudioToc(0, {300})},
                      Case{"several_tracks", AudioToc(0, {13000, 21011, 9, 16432})},
                      Case{"first_track_after_a_pregap", AudioToc(183, {20000, 25028})},
                      Case{"long_disc", LongDisc()},
                      Case{"ninety_nine_tracks", NinetyNineTracks()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
