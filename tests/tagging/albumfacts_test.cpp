// A job's facts for its tracks' tags: loudness per track and over the tracks ripped, the log's
// loudness lines, and the rest of what the job learns.
#include "albumfacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace qm::tagging {
namespace {

// `seconds` of a 1 kHz tone at `amplitude` of full scale in both channels (0: silence).
std::vector<uint8_t> Tone(double seconds, double amplitude) {
  const size_t frames = size_t(seconds * 44100);
  std::vector<uint8_t> pcm(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    const auto s =
        int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
    for (int c = 0; c < 2; ++c) {
      pcm[i * 4 + size_t(c) * 2] = uint8_t(s & 0xff);
      pcm[i * 4 + size_t(c) * 2 + 1] = uint8_t((s >> 8) & 0xff);
    }
  }
  return pcm;
}

loudness::TrackMeter Metered(const std::vector<uint8_t>& pcm) {
  loudness::TrackMeter meter;
  meter.Feed(pcm.data(), pcm.size());
  return meter;
}

TEST(AlbumFacts, GivesEachTrackItsGainAndTheAlbumsOverTheTracksRipped) {
  AlbumFacts job(true);
  job.SetDiscId("xL0zX2q3JWTb0W2LAOGQ8wmBkBk-");
  auto cover = std::make_shared<const CoverImage>(CoverImage{"jpeg bytes", "image/jpeg", 1, 1});
  job.SetCover(cover);
  // Tracks done on several threads at once, as parallel encoders finish them.
  std::vector<std::thread> threads;
  const double amplitudes[] = {0.5, 0.25, 0.0};
  for (int n = 1; n <= 3; ++n)
    threads.emplace_back(
        [&job, n, &amplitudes] { job.TrackDone(n, Metered(Tone(5, amplitudes[n - 1]))); });
  for (auto& t : threads) t.join();
  job.SetAccurateRip(2, "accurately ripped (confidence 3, v2)");

  const TrackFacts one = job.Facts(1), two = job.Facts(2), three = job.Facts(3),
                   four = job.Facts(4);
  ASSERT_TRUE(one.trackLoudness && two.trackLoudness && one.albumLoudness);
  EXPECT_NEAR(one.trackLoudness->integratedLufs - two.trackLoudness->integratedLufs, 6.02, 0.05);
  EXPECT_GT(one.albumLoudness->integratedLufs, two.trackLoudness->integratedLufs);
  EXPECT_LT(one.albumLoudness->integratedLufs, one.trackLoudness->integratedLufs);
  EXPECT_DOUBLE_EQ(one.albumLoudness->truePeak, one.trackLoudness->truePeak);
  EXPECT_FALSE(three.trackLoudness);  // silence: no track gain...
  ASSERT_TRUE(three.albumLoudness);   // ...but it plays at the album's level like the rest
  EXPECT_DOUBLE_EQ(three.albumLoudness->integratedLufs, one.albumLoudness->integratedLufs);
  EXPECT_FALSE(four.trackLoudness || four.albumLoudness);  // not ripped in this job
  EXPECT_EQ(two.accurateRip, "accurately ripped (confidence 3, v2)");
  EXPECT_EQ(one.accurateRip, "");
  EXPECT_EQ(four.discId, "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-");
  EXPECT_EQ(four.cover, cover);

  const QStringList partial = job.LogLines(4);
  ASSERT_EQ(partial.size(), 4);
  EXPECT_TRUE(partial[0].startsWith("Track  1 loudness: -")) << partial[0].toStdString();
  EXPECT_TRUE(partial[0].contains(" LUFS, true peak -6.0")) << partial[0].toStdString();
  EXPECT_EQ(partial[2], "Track  3 loudness: silent, no gain");
  EXPECT_TRUE(partial[3].startsWith("Album loudness: -")) << partial[3].toStdString();
  EXPECT_TRUE(partial[3].endsWith(" (over tracks 1, 2, 3 of 4 only: a partial rip)"))
      << partial[3].toStdString();
  EXPECT_FALSE(job.LogLines(3)[3].contains("partial"));
}

TEST(AlbumFacts, ATrackDoneAgainCountsItsLastReading) {
  AlbumFacts job(true);
  job.TrackDone(1, Metered(Tone(3, 0.0)));
  job.TrackDone(1, Metered(Tone(3, 0.5)));
  EXPECT_TRUE(job.Facts(1).trackLoudness);
  EXPECT_EQ(job.LogLines(1).size(), 2);
}

TEST(AlbumFacts, WithLoudnessOffNoTrackHasAGain) {
  AlbumFacts job(false);
  job.SetDiscId("xL0zX2q3JWTb0W2LAOGQ8wmBkBk-");
  job.TrackDone(1, Metered(Tone(3, 0.5)));
  const TrackFacts facts = job.Facts(1);
  EXPECT_FALSE(facts.trackLoudness || facts.albumLoudness);
  EXPECT_EQ(facts.discId, "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-");
  EXPECT_TRUE(job.LogLines(1).isEmpty());
}

}  // namespace
}  // namespace qm::tagging
