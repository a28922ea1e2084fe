// Pre-emphasised tracks ripped by quillmere-rip: WAV and FLAC keep the disc's samples and say
// so (a FLAC comment, the log, the JSON report, the cue sheet), lossy files are de-emphasised
// unless --no-deemphasis, checked against the analogue 50/15 us curve at the track's tone.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <complex>

#include "clitest.h"

namespace qm::test {
namespace {

// The fixture's track n (engine index n - 1) holds a tone of 220 * (1 + (n - 1) / 4) Hz: track 99's
// is 5610 Hz, where the de-emphasis takes about 5 dB off.
constexpr int kToneTrack = 99;
constexpr double kToneHz = 220.0 * (1.0 + 0.25 * (kToneTrack - 1));

// The analogue de-emphasis: a pole at 50 us and a zero at 15 us, unity gain at DC.
double ReferenceGainDb(double hz) {
  const std::complex<double> s(0.0, 2.0 * M_PI * hz);
  return 20.0 * std::log10(std::abs((1.0 + s * 15e-6) / (1.0 + s * 50e-6)));
}

double RmsDb(const std::vector<int16_t>& samples) {
  // The middle of the track: away from the encoder's start and end.
  const size_t from = samples.size() / 4, to = samples.size() * 3 / 4;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return 10.0 * std::log10(sum / double(to - from));
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm) {
  std::vector<int16_t> out(pcm.size() / 2);
  std::memcpy(out.data(), pcm.data(), out.size() * 2);
  return out;
}

std::vector<int16_t> Decoded(const QString& file) {
  QProcess p;
  p.start("ffmpeg", {"-v", "error", "-i", file, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
  if (!p.waitForFinished(60000)) return {};
  const QByteArray bytes = p.readAllStandardOutput();
  std::vector<int16_t> out(size_t(bytes.size()) / 2);
  std::memcpy(out.data(), bytes.constData(), out.size() * 2);
  return out;
}

class CliEmphasis : public CliTest {
 protected:
  // 99 tracks: 97 of four sectors, then tracks 98 and 99 of 2 seconds, track 99 pre-emphasised.
  void SetUp() override {
    CliTest::SetUp();
    std::vector<double> seconds(kToneTrack - 2, 4.0 / 75.0);
    seconds.push_back(2.0);
    seconds.push_back(2.0);
    FixtureDisc disc = AudioDisc(seconds);
    disc.tracks[kToneTrack - 1].flags = "PRE";
    m_cue = Image("emphasis", disc);
  }
  RunResult Rip(const QString& format, const QStringList& extra = {}) {
    // One track at a time: two MP3 files tagged at once are another test's subject.
    return Exec(QStringList{"rip", "-d", m_cue, "-f", format, "-o", m_out, "--json", "-t", "98,99",
                            "--no-lookup", "-j", "1"} +
                extra);
  }
  QString Text(const QString& name) const {
    QFile file(Out(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString m_cue;
};

struct EmphasisCase {
  const char* name;
  const char* format;
  QStringList extra;
  const char* extension;
  bool exact;           // the file's samples are the disc's
  bool deemphasised;    // track 99's file went through the filter
  const char* logLine;  // track 99's pre-emphasis line
};

TEST_F(CliEmphasis, LosslessFilesKeepTheSamplesLossyOnesAreDeemphasised) {
  const EmphasisCase cases[] = {
      {"WAV", "wav", {}, "WAV", true, false, "  Pre-emphasis:    yes\n"},
      {"FLAC", "flac", {}, "flac", true, false, "  Pre-emphasis:    yes\n"},
      {"MP3",
       "mp3",
       {"-b", "320"},
       "mp3",
       false,
       true,
       "  Pre-emphasis:    yes, de-emphasised in the file (50/15 us filter)\n"},
      {"MP3 kept as on the disc",
       "mp3",
       {"-b", "320", "--no-deemphasis"},
       "mp3",
       false,
       false,
       "  Pre-emphasis:    yes\n"},
  };
  for (const EmphasisCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run = Rip(c.format, c.extra);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray tracks = QJsonDocument::fromJson(run.out.toUtf8())["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_FALSE(tracks[0]["pre_emphasis"].toBool());
    EXPECT_TRUE(tracks[1]["pre_emphasis"].toBool());
    EXPECT_FALSE(tracks[0]["deemphasised"].toBool());
    EXPECT_EQ(tracks[1]["deemphasised"].toBool(), c.deemphasised);
    const QString log = Text("Quillmere rip.log");
    EXPECT_TRUE(log.contains("Track 98\n")) << log.toStdString();
    EXPECT_EQ(log.count("  Pre-emphasis:    no\n"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String(c.logLine))) << log.toStdString();
    EXPECT_TRUE(Text("Quillmere rip.cue").contains("  TRACK 99 AUDIO\n    FLAGS PRE\n"));
    for (int number : {98, kToneTrack}) {
      SCOPED_TRACE(number);
      const QString file = Out(QStringLiteral("TRACK%1.%2").arg(number).arg(c.extension));
      const std::vector<int16_t> disc = Samples(ExpectedTrackPcm(m_disc, size_t(number - 1)));
      const std::vector<int16_t> got = Decoded(file);
      ASSERT_GT(got.size(), disc.size() / 2);
      if (c.exact) {
        EXPECT_TRUE(got == disc);
        continue;
      }
      // Track 98's tone (5555 Hz) is not de-emphasised; track 99's is when the case says so.
      const double want = number == kToneTrack && c.deemphasised ? ReferenceGainDb(kToneHz) : 0.0;
      EXPECT_NEAR(RmsDb(got) - RmsDb(disc), want, 0.5)
          << "reference " << ReferenceGainDb(kToneHz) << " dB";
    }
    if (QLatin1String(c.format) == QLatin1String("flac")) {
      EXPECT_EQ(ProbeMedia(Out("TRACK99.flac")).tags.value("pre_emphasis"), "1");
      EXPECT_FALSE(ProbeMedia(Out("TRACK98.flac")).tags.contains("pre_emphasis"));
    }
  }
}

}  // namespace
}  // namespace qm::test
