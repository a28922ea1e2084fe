// A main window's controls and state over a generated disc, the ripping job run through the real
// dialog, and the tools to check what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogservice.h"
#include "discfixture.h"
#include "drivepanel.h"
#include "formatpanel.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "mediaprobe.h"
#include "optionspanel.h"
#include "readgate.h"
#include "recordingdialogs.h"
#include "recordingmovie.h"
#include "tracklist.h"

namespace qm::ripping {
class RipJob;
}

namespace qm::ripping::test {

// Calls passed through to the engine and recorded (the test executable wraps them at link time).
// Written on the job's threads: read it during a job only through EncoderStarts.
struct EngineCallLog {
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<std::vector<std::string>> encoderArgv;
};
EngineCallLog& Calls();
// How many encoder processes the job has started so far; any thread.
size_t EncoderStarts();

using qm::test::MediaProbe;
using qm::test::ProbeMedia;
using qm::test::ReadGate;

// The WAVE file's parts.
struct WaveParts {
  bool valid = false;  // 44-byte header with "RIFF", "WAVE", "fmt ", "data" and matching sizes
  uint32_t riffSize = 0, dataSize = 0, sampleRate = 0, byteRate = 0;
  uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
  std::vector<uint8_t> data;
};
WaveParts ReadWave(const QString& path);

// Sets a file-size limit for its life; writes past it fail with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

// The names in a folder that are not finished files: temporary files left behind.
QStringList LeftoverTempFiles(const QString& folder);

class RipJobFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the disc, opens it as a drive and lists its audio tracks, each row keeping its index.
  void LoadDisc(const qm::test::FixtureDisc& disc);
  // Ticks the rows at these 1-based positions.
  void CheckRows(const std::vector<int>& positions);
  void SelectMode(int mode);
  // Runs the extract command; `during` runs at every event pass of the job. The longest time the
  // UI thread went without serving its events is kept in m_longestGap.
  void RunJob(std::function<void()> during = {});
  // A gate for the next jobs' reader (see ReadGate).
  std::shared_ptr<ReadGate> HoldReadingAt(int number, int block);

  QString Out(const QString& name) const { return m_out + '/' + name; }
  // The text of the last box shown.
  QString LastBox() const;
  QString CompletionFor(int count) const;
  std::vector<uint8_t> Pcm(size_t index) const { return qm::test::ExpectedTrackPcm(m_disc, index); }
  double Seconds(size_t index) const { return Pcm(index).size() / 176400.0; }
  QStringList ErrorLogLines() const;

  qm::test::TempDir m_dir;
  QString m_out;
  std::unique_ptr<QWidget> m_window;
  MainControls m_c;
  MainState m_state;
  RecordingMovie m_movie;
  std::unique_ptr<FormatPanel> m_format;
  std::unique_ptr<OptionsPanel> m_options;
  std::unique_ptr<cd::TrackList> m_tracks;
  std::unique_ptr<cd::DrivePanel> m_drives;
  RecordingDialogService m_dialogs;
  std::unique_ptr<ScopedDialogService> m_scope;
  qm::test::FixtureDisc m_disc;
  QByteArray m_oldState;
  int m_discs = 0;
  std::vector<std::shared_ptr<PcmObserver>> m_observers;
  std::chrono::milliseconds m_longestGap{0};
  RipJob* m_job = nullptr;  // while RunJob runs
};

}  // namespace qm::ripping::test
