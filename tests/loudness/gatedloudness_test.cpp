// The gated loudness against libebur128's, whose filter and gates it follows: the same figure to
// a millionth of a LU for tracks, albums, and the cases the gates decide.
#include "gatedloudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace qm::loudness {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<int16_t>;  // interleaved stereo

struct Part {
  double seconds;
  double hz;         // 0: noise
  double amplitude;  // of full scale; the right channel gets 0.7 of it
};

Samples Make(const std::vector<Part>& parts) {
  Samples s;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (const Part& p : parts) {
    const auto frames = size_t(p.seconds * 44100);
    for (size_t i = 0; i < frames; ++i) {
      const double v = p.hz > 0 ? std::sin(2 * kPi * p.hz * double(i) / 44100) : noise(random);
      s.push_back(int16_t(std::lround(p.amplitude * v * 32767)));
      s.push_back(int16_t(std::lround(0.7 * p.amplitude * v * 32767)));
    }
  }
  return s;
}

using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

State LibraryState(const Samples& s) {
  State state(ebur128_init(2, 44100, EBUR128_MODE_I),
              [](ebur128_state* p) { ebur128_destroy(&p); });
  ebur128_add_frames_short(state.get(), s.data(), s.size() / 2);
  return state;
}

std::optional<double> Library(const std::vector<const Samples*>& tracks) {
  std::vector<State> states;
  std::vector<ebur128_state*> raw;
  for (const Samples* t : tracks) {
    states.push_back(LibraryState(*t));
    raw.push_back(states.back().get());
  }
  double lufs = 0;
  EXPECT_EQ(ebur128_loudness_global_multiple(raw.data(), raw.size(), &lufs), EBUR128_SUCCESS);
  if (!std::isfinite(lufs)) return std::nullopt;
  return lufs;
}

// Fed in pieces that cut the 100 ms segments anywhere.
GatingBlocks Blocks(const Samples& s, size_t piece = 1237) {
  GatingBlocks blocks;
  const size_t frames = s.size() / 2;
  for (size_t at = 0; at < frames; at += piece)
    blocks.Feed(s.data() + 2 * at, std::min(piece, frames - at));
  return blocks;
}

struct LoudnessCase {
  const char* name;
  std::vector<Part> parts;
};

class GatedLoudnessTest : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(GatedLoudnessTest, IsTheLibrarysFigure) {
  const Samples s = Make(GetParam().parts);
  const std::optional<double> expected = Library({&s});
  for (size_t piece : {size_t{1}, size_t{4410}, size_t{1237}, s.size()}) {
    SCOPED_TRACE(piece);
    const GatingBlocks blocks = Blocks(s, piece);
    const std::optional<double> got = IntegratedLufs({&blocks});
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (expected) {
      EXPECT_NEAR(*got, *expected, 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, GatedLoudnessTest,
    ::testing::Values(
        LoudnessCase{"loud_noise", {{6, 0, 0.9}}},
        LoudnessCase{"bass_and_treble", {{3, 40, 0.5}, {3, 9000, 0.3}}},  // the filter's two ends
        LoudnessCase{"quiet", {{5, 440, 0.003}}},
        // The relative gate drops the quiet half: without it the figure would be 3 LU lower.
        LoudnessCase{"loud_then_faint", {{4, 1000, 0.5}, {4, 1000, 0.01}}},
        // The absolute gate drops the silence, which would otherwise pull the mean down.
        LoudnessCase{"silence_around_a_tone", {{3, 0, 0}, {2, 220, 0.2}, {3, 0, 0}}},
        LoudnessCase{"silence", {{3, 0, 0}}},
        LoudnessCase{"shorter_than_a_block", {{0.39, 1000, 0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatedLoudness, AnAlbumIsGatedAsOneProgramme) {
  const Samples loud = Make({{4, 0, 0.8}}), quiet = Make({{6, 500, 0.02}}),
                silent = Make({{2, 0, 0}});
  const GatingBlocks a = Blocks(loud), b = Blocks(quiet), c = Blocks(silent);
  const std::optional<double> album = IntegratedLufs({&a, &b, &c});
  const std::optional<double> expected = Library({&loud, &quiet, &silent});
  ASSERT_TRUE(album && expected);
  EXPECT_NEAR(*album, *expected, 1e-6);
  // The quiet track is gated away: the album is as loud as the loud track alone.
  EXPECT_NEAR(*album, *IntegratedLufs({&a}), 1e-9);
  EXPECT_FALSE(IntegratedLufs({&c}).has_value());
  EXPECT_FALSE(IntegratedLufs({}).has_value());
}

}  // namespace
}  // namespace qm::loudness
