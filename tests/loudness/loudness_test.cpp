// Loudness and peaks measured on generated tracks, against FFmpeg's ebur128 filter run on the
// same PCM; the gains drawn from them.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "encodertesting.h"
#include "gains.h"
#include "loudnessmeter.h"
#include "metersink.h"

namespace qm::loudness {
namespace {

using qm::encoders::test::RunTool;

constexpr double kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Tone {
  double hz;
  double amplitude;  // of full scale
  double phase = 0;
};

// `seconds` of stereo PCM, both channels the sum of `tones` (the right one a little softer, so a
// swap of channels or bytes shows).
std::vector<uint8_t> Pcm(double seconds, const std::vector<Tone>& tones) {
  const size_t frames = size_t(seconds * kRate);
  std::vector<uint8_t> pcm(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    double v = 0;
    for (const Tone& t : tones)
      v += t.amplitude * std::sin(2 * kPi * t.hz * double(i) / kRate + t.phase);
    for (int c = 0; c < 2; ++c) {
      const auto s = int16_t(std::lround(std::clamp(v * (c ? 0.8 : 1.0), -1.0, 1.0) * 32767));
      pcm[i * 4 + size_t(c) * 2] = uint8_t(s & 0xff);
      pcm[i * 4 + size_t(c) * 2 + 1] = uint8_t((s >> 8) & 0xff);
    }
  }
  return pcm;
}

// A quarter-rate tone sampled 45 degrees off its crests: its samples reach 0.707 of its
// amplitude, its true peak the whole of it (a sample-peak meter reads 3 dB low).
std::vector<uint8_t> LoudPcm() {
  return Pcm(12, {{997, 0.45}, {kRate / 4, 0.5, kPi / 4}});
}
std::vector<uint8_t> ModeratePcm() {
  return Pcm(9, {{220, 0.2}, {1500, 0.1}});
}
std::vector<uint8_t> QuietPcm() {
  return Pcm(10, {{440, 0.01}});
}
std::vector<uint8_t> SilentPcm() {
  return std::vector<uint8_t>(size_t(kRate) * 4 * 8, 0);
}

struct Reference {
  double integratedLufs;
  double truePeakDb;  // -inf for silence
};

// FFmpeg's own EBU R128 meter over the bytes.
Reference FfmpegReference(const std::vector<uint8_t>& pcm) {
  qm::test::TempDir dir;
  const QString raw = QString::fromStdString(dir.File("in.raw"));
  QFile file(raw);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size()));
  file.close();
  const auto run =
      RunTool("ffmpeg", {"-nostats", "-hide_banner", "-f", "s16le", "-ar", "44100", "-ac", "2",
                         "-i", raw, "-af", "ebur128=peak=true", "-f", "null", "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString text = QString::fromUtf8(run.err);
  const qsizetype summary = text.lastIndexOf(QStringLiteral("Summary:"));
  EXPECT_GE(summary, 0) << text.toStdString();
  const QString tail = text.mid(summary);
  const auto i = QRegularExpression(QStringLiteral(R"(I:\s+(-?[0-9.]+) LUFS)")).match(tail);
  const auto p = QRegularExpression(QStringLiteral(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)")).match(tail);
  EXPECT_TRUE(i.hasMatch() && p.hasMatch()) << tail.toStdString();
  const double peak = p.captured(1) == QLatin1String("-inf") ? -INFINITY : p.captured(1).toDouble();
  return {i.captured(1).toDouble(), peak};
}

// Fed in pieces of an odd size, so frames are cut between calls as a drive's reads cut them.
TrackMeter Measure(const std::vector<uint8_t>& pcm) {
  TrackMeter meter;
  constexpr size_t kPiece = 2352 * 7 + 3;
  for (size_t at = 0; at < pcm.size(); at += kPiece)
    meter.Feed(pcm.data() + at, std::min(kPiece, pcm.size() - at));
  return meter;
}

struct TrackCase {
  const char* name;
  std::vector<uint8_t> (*pcm)();
};

void PrintTo(const TrackCase& c, std::ostream* os) {
  *os << c.name;
}

class TrackLoudnessTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackLoudnessTest, AgreesWithFfmpeg) {
  const std::vector<uint8_t> pcm = GetParam().pcm();
  const Reference ref = FfmpegReference(pcm);
  const std::optional<Measurement> m = Measure(pcm).Result();
  ASSERT_TRUE(m.has_value());
  EXPECT_NEAR(m->integratedLufs, ref.integratedLufs, 0.1);
  EXPECT_NEAR(20 * std::log10(m->truePeak), ref.truePeakDb, 0.1);
  EXPECT_NEAR(ReplayGainDb(*m), -18 - ref.integratedLufs, 0.1);
  EXPECT_NEAR(R128Gain(*m), (-23 - ref.integratedLufs) * 256, 0.1 * 256);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackLoudnessTest,
                         ::testing::Values(TrackCase{"loud", LoudPcm},
                                           TrackCase{"moderate", ModeratePcm},
                                           TrackCase{"quiet", QuietPcm}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackLoudness, TheTruePeakIsBetweenSamples) {
  const std::optional<Measurement> m = Measure(LoudPcm()).Result();
  ASSERT_TRUE(m.has_value());
  // The samples reach about 0.45 + 0.5 * 0.707 at most; the waveform nearly 0.95.
  EXPECT_GT(m->truePeak, 0.85);
}

TEST(TrackLoudness, SilenceHasNoMeasurement) {
  const Reference ref = FfmpegReference(SilentPcm());
  EXPECT_LE(ref.integratedLufs, -70);  // FFmpeg's floor: nothing passed the gate
  EXPECT_FALSE(Measure(SilentPcm()).Result().has_value());
  EXPECT_FALSE(TrackMeter().Result().has_value());  // nothing fed at all
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(AlbumLoudness, IsGatedOverEveryTrackAsOneProgramme) {
  const std::vector<std::vector<uint8_t>> tracks{LoudPcm(), QuietPcm(), ModeratePcm(), SilentPcm()};
  AlbumMeter album;
  std::vector<Measurement> each;
  for (const auto& pcm : tracks) {
    TrackMeter meter = Measure(pcm);
    if (auto m = meter.Result()) each.push_back(*m);
    album.Add(std::move(meter));
  }
  ASSERT_EQ(each.size(), 3u);
  EXPECT_EQ(album.TrackCount(), 4);
  const Reference ref = FfmpegReference(Joined(tracks));
  const std::optional<Measurement> m = album.Result();
  ASSERT_TRUE(m.has_value());
  // Blocks that straddle two tracks are in the reference only: a few of several hundred.
  EXPECT_NEAR(m->integratedLufs, ref.integratedLufs, 0.1);
  EXPECT_NEAR(20 * std::log10(m->truePeak), ref.truePeakDb, 0.1);
  EXPECT_DOUBLE_EQ(m->truePeak, each[0].truePeak);  // the loud track's
  // Neither the loudest track's figure nor the mean of the tracks' figures.
  EXPECT_GT(std::fabs(m->integratedLufs - each[0].integratedLufs), 0.3);
  EXPECT_GT(std::fabs(m->integratedLufs - each[2].integratedLufs), 0.3);
}

TEST(AlbumLoudness, OfSilenceOrNothingHasNoMeasurement) {
  AlbumMeter none;
  EXPECT_FALSE(none.Result().has_value());
  AlbumMeter silent;
  silent.Add(Measure(SilentPcm()));
  EXPECT_FALSE(silent.Result().has_value());
}

// On the threads of its parts, the meter reads the same as on the reading thread.
TEST(MeterSink, OnThreadsOfItsOwnMeasuresWhatTheReaderFed) {
  const std::vector<uint8_t> pcm = LoudPcm();
  MeterSink sink;
  QString error;
  constexpr size_t kPiece = 2352 * 27 + 1;
  for (size_t at = 0; at < pcm.size(); at += kPiece)
    ASSERT_TRUE(sink.Write(pcm.data() + at, std::min(kPiece, pcm.size() - at), &error));
  ASSERT_TRUE(sink.Finish(&error)) << error.toStdString();
  EXPECT_FALSE(sink.Write(pcm.data(), 4, &error));  // nothing after the end
  const std::optional<Measurement> there = sink.Take().Result();
  const std::optional<Measurement> here = Measure(pcm).Result();
  ASSERT_TRUE(there && here);
  EXPECT_DOUBLE_EQ(there->integratedLufs, here->integratedLufs);
  EXPECT_DOUBLE_EQ(there->truePeak, here->truePeak);
  EXPECT_FALSE(sink.Take().Result().has_value());  // taken once
}

struct GainCase {
  double lufs;
  const char* replayGain;
  int r128;
};

void PrintTo(const GainCase& c, std::ostream* os) {
  *os << c.lufs << " LUFS";
}

class GainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainTest, TextsAndOpusIntegers) {
  const GainCase& c = GetParam();
  const Measurement m{c.lufs, 1.0};
  EXPECT_EQ(GainText(ReplayGainDb(m)), c.replayGain);
  EXPECT_EQ(R128Gain(m), c.r128);
}

INSTANTIATE_TEST_SUITE_P(
    Loudness, GainTest,
    ::testing::Values(GainCase{-11.48, "-6.52 dB", -2949},  // (-23 + 11.48) * 256 = -2949.12
                      GainCase{-18.0, "0.00 dB", -1280}, GainCase{-23.0, "5.00 dB", 0},
                      GainCase{-30.5, "12.50 dB", 1920}, GainCase{-17.996, "0.00 dB", -1281},
                      GainCase{-2.25, "-15.75 dB", -5312},
                      // Held to the field's 16 bits rather than wrapped round.
                      GainCase{-200.0, "182.00 dB", 32767}, GainCase{140.0, "-158.00 dB", -32768}));

TEST(Gains, PeakAndLogTexts) {
  EXPECT_EQ(PeakText(0.9885534), "0.988553");
  EXPECT_EQ(PeakText(1.0), "1.000000");
  EXPECT_EQ(PeakText(1.2), "1.200000");
  EXPECT_EQ(LogText({-11.4849, 0.5}), "-11.48 LUFS, true peak -6.02 dBTP");
}

}  // namespace
}  // namespace qm::loudness
