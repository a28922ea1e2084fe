// The lines of a parallel rip's progress: a bar and percent per running track, and the reader's
// and encoders' speeds as multiples of real time.
#include <gtest/gtest.h>

#include "jobprogressview.h"

namespace {

using qm::cli::JobProgressLines;
using qm::ripping::JobProgress;

// The lines are compared whole and in order: one for each running track, then the speeds, which
// are there even when no track runs.
struct ProgressCase {
  const char* name;
  JobProgress progress;
  std::vector<std::string> lines;
};

class ProgressLines : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLines, ShowEachRunningTrackAndBothSpeeds) {
  EXPECT_EQ(JobProgressLines(GetParam().progress), GetParam().lines);
}

// Bytes in one second of CD audio: 44100 samples x 2 channels x 2 bytes.
constexpr uint64_t kSecond = 176400;

INSTANTIATE_TEST_SUITE_P(
    Views, ProgressLines,
    ::testing::Values(ProgressCase{"nothing_running_yet",
                                   {{}, 0, 0, 0, 0},
                                   {"Reading 0.0x  Encoding 0.0x real time"}},
                      ProgressCase{"two_tracks",
                                   {{{3, 0.3}, {12, 1.0}}, 48 * kSecond, 6 * kSecond, 2.0, 2.0},
                                   {"Track 03 [#########.....................]  30%",
                                    "Track 12 [##############################] 100%",
                                    "Reading 24.0x  Encoding 3.0x real time"}},
                      ProgressCase{"reading_done_earlier",
                                   {{{7, 0.5}}, 100 * kSecond, 40 * kSecond, 4.0, 10.0},
                                   {"Track 07 [###############...............]  50%",
                                    "Reading 25.0x  Encoding 4.0x real time"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealTimeMultiple, IsCdAudioSecondsPerSecond) {
  EXPECT_DOUBLE_EQ(qm::cli::RealTimeMultiple(10 * kSecond, 2.0), 5.0);
  // No time elapsed gives 0, not a division by zero; the first progress line of a rip relies on
  // it.
  EXPECT_DOUBLE_EQ(qm::cli::RealTimeMultiple(kSecond, 0.0), 0.0);
}

}  // namespace
