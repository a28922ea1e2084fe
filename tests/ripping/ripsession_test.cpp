// The ripping session run directly, one track at a time and two at once: the same files, the
// same rip log and the same report, for a complete rip and for one stopped in its second track.
#include "ripsession.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "extraction.h"
#include "paralleltracks.h"
#include "ripfixture.h"
#include "ripproof.h"

namespace qm::ripping::test {
namespace {

using qm::test::AudioDisc;

// Every checked row is a track of the disc; the session stops at the start of `stopAt`.
class SessionHost : public RipContext {
 public:
  SessionHost(MainState& state, QString folder, std::vector<int32_t> tracks)
      : m_state(state), m_folder(std::move(folder)), m_tracks(std::move(tracks)) {}
  MainState& State() override { return m_state; }
  QString ExtractFolder() override { return m_folder; }
  RipFormat Format() override { return {OutputFormat::Wav, true, {}}; }
  bool WmaTagsEnabled() override { return false; }
  QString WmaTagText(int) override { return {}; }
  int RowCount() override { return int(m_tracks.size()); }
  bool RowChecked(int) override { return true; }
  int32_t RowTrackIndex(int row) override { return m_tracks[row]; }
  bool CancelRequested() override { return false; }
  // The track's first block is in its file and every track before it is done (with two at once
  // the one before may still be encoding what was read of it): the stop comes now, and the
  // reader, held in the track's next block, goes on to see it.
  void TrackStarting(int number) override {
    if (number != stopAt) return;
    m_stopPending = true;
    StopOnceEarlierTracksAreDone();
  }
  void TrackFinished(int number, const TrackOutcome& outcome) override {
    finished.emplace_back(number, outcome.result);
    StopOnceEarlierTracksAreDone();
  }
  void StopOnceEarlierTracksAreDone() {
    const auto earlier = std::count_if(finished.begin(), finished.end(),
                                       [this](const auto& f) { return f.first < stopAt; });
    if (!m_stopPending || earlier < stopAt - 1) return;
    m_stopPending = false;
    session->Stop();
    gate->Open();
  }

  int stopAt = 0;
  RipSession* session = nullptr;
  std::shared_ptr<ReadGate> gate;
  std::vector<std::pair<int, TrackResult>> finished;

 private:
  MainState& m_state;
  QString m_folder;
  std::vector<int32_t> m_tracks;
  bool m_stopPending = false;
};

struct SessionRun {
  JobSummary summary;
  verify::RipReport report;
  std::map<QString, QByteArray> files;  // by name, the rip log and cue sheet left out
  QString log;                          // the rip log's text, as the report gives it
  std::vector<std::pair<int, TrackResult>> finished;
};

class SessionTest : public RipJobFixture {
 protected:
  SessionRun Rip(int jobs, int stopAt) {
    const QString folder = Out(QStringLiteral("j%1-stop%2").arg(jobs).arg(stopAt));
    QDir().mkpath(folder);
    SessionHost host(m_state, folder, {0, 1, 2});
    RipProof proof(DWORD(m_state.CurrentDrive), folder, false);
    host.proof = &proof;
    SessionOptions options;
    options.jobs = jobs;
    if (stopAt) {
      host.stopAt = stopAt;
      host.gate = std::make_shared<ReadGate>(stopAt, 2);
      options.observers.push_back(host.gate);
    }
    RipSession session(host, options);
    host.session = &session;
    SessionRun run;
    run.summary = session.Run();
    run.report = proof.Report();
    run.report.date = {};  // the one line that differs between two runs
    run.log = verify::RipLogText(run.report);
    run.finished = host.finished;
    std::sort(run.finished.begin(), run.finished.end());
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      if (name.startsWith(QLatin1String("Quillmere rip"))) continue;
      QFile file(folder + '/' + name);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      run.files[name] = file.readAll();
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Quillmere rip.log")));
    return run;
  }
};

TEST_F(SessionTest, OneAndTwoAtOnceGiveTheSameFilesLogAndReport) {
  LoadDisc(AudioDisc({0.8, 1.2, 0.6}));
  for (const int stopAt : {0, 2}) {
    SCOPED_TRACE(stopAt ? "stopped in track 2" : "complete");
    const SessionRun one = Rip(1, stopAt), two = Rip(2, stopAt);
    EXPECT_EQ(one.files, two.files);
    EXPECT_EQ(one.log, two.log);
    EXPECT_EQ(one.finished, two.finished);
    EXPECT_EQ(one.summary.ripped, two.summary.ripped);
    EXPECT_EQ(one.summary.stopped, two.summary.stopped);
    ASSERT_EQ(one.report.tracks.size(), two.report.tracks.size());
    for (size_t i = 0; i < one.report.tracks.size(); ++i) {
      EXPECT_EQ(one.report.tracks[i].number, two.report.tracks[i].number);
      EXPECT_EQ(one.report.tracks[i].written, two.report.tracks[i].written);
      EXPECT_EQ(one.report.tracks[i].problem, two.report.tracks[i].problem);
      EXPECT_EQ(one.report.tracks[i].sums.crc32, two.report.tracks[i].sums.crc32);
    }
    if (stopAt == 0) {
      EXPECT_EQ(one.summary.ripped, 3);
      ASSERT_EQ(one.files.size(), 3u);
      for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ReadWave(Out(QStringLiteral("j1-stop0/TRACK%1.WAV").arg(n))).data, Pcm(n - 1));
    } else {
      // Track 1 whole, track 2 cut after its first block, track 3 never begun.
      EXPECT_EQ(one.summary.ripped, 1);
      const std::vector<std::pair<int, TrackResult>> ends = {{1, TrackResult::Written},
                                                             {2, TrackResult::Stopped}};
      EXPECT_EQ(one.finished, ends);
      const WaveParts cut = ReadWave(Out("j1-stop2/TRACK2.WAV"));
      ASSERT_TRUE(cut.valid);
      EXPECT_EQ(cut.data.size(), size_t(kWaveReadBytes));
      EXPECT_FALSE(one.files.count(QStringLiteral("TRACK3.WAV")));
      ASSERT_EQ(one.report.tracks.size(), 2u);
      EXPECT_EQ(one.report.tracks[1].problem, QStringLiteral("stopped"));
    }
  }
}

// The reader's source ends a track complete only after every byte of its stream: a stream that
// goes away in the middle fails the track, so that no cut file is reported as written.
TEST_F(SessionTest, ATrackEndsCompleteOnlyWhenItsStreamGaveEveryByte) {
  LoadDisc(AudioDisc({1.2}));
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "the stream freed after one block" : "the whole track");
    CdTrackSource source(DWORD(m_state.CurrentDrive), kWaveReadBytes, OutputFormat::Wav);
    QString reason;
    ASSERT_TRUE(source.Open(0, &reason)) << reason.toStdString();
    PcmBlock block;
    std::vector<uint8_t> read;
    bool ok = true;
    for (int blocks = 0; ok; ++blocks) {
      if (freed && blocks == 1) BASS_StreamFree(source.Stream());
      ok = source.Read(&block, &reason);
      if (!ok || block.empty()) break;
      read.insert(read.end(), block.begin(), block.end());
    }
    source.Close();
    EXPECT_EQ(ok, !freed) << reason.toStdString();
    if (freed) {
      EXPECT_EQ(read.size(), size_t(kWaveReadBytes));
      EXPECT_TRUE(reason.contains(QStringLiteral("ended after %1 of its").arg(kWaveReadBytes)))
          << reason.toStdString();
      EXPECT_TRUE(source.FailureMessage().has_value());
    } else {
      EXPECT_EQ(read, Pcm(0));
    }
  }
}

}  // namespace
}  // namespace qm::ripping::test
