// The modal progress dialog of a ripping job: names the track, shows the job's progress and the
// folder, offers a confirmed cancel, and starts the job one second after it opens. The job (a
// ripping session) runs on the dialog's worker thread; the UI thread only hears of it.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "ripwindow.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qm {
struct MainState;
}  // namespace qm

namespace qm::verify {
struct ArTrackResult;
}  // namespace qm::verify

namespace qm::ripping {

class CtdbRipCheck;
class PcmObserver;
class RipProof;
class RipSession;
class WindowRipContext;
struct JobSummary;

class frmRipp : public QDialog {
  Q_OBJECT
 public:
  // stopRipping raises the job's stop request (the window's StopRipping); rippingActive (the
  // job's) is true while the dialog lives, until its completion message is closed. The dialog
  // belongs to window.window.
  frmRipp(const RipWindow& window, MainState& state, bool& rippingActive,
          std::function<void()> stopRipping);
  ~frmRipp() override;

  // The delay between opening and the job's start (1000 ms); tests shorten it.
  static void SetStartInterval(int milliseconds);
  // Observers every following job adds to its window's (tests hold the reader with one).
  static void SetExtraObservers(std::vector<std::shared_ptr<PcmObserver>> observers);

  QLabel* lblRip = nullptr;
  QProgressBar* prgRipper = nullptr;
  QLabel* lblRippingPath = nullptr;
  QPushButton* cmdStop = nullptr;
  QTimer* tmrRipp = nullptr;
  bool CancelRequested = false;

  // Asks whether to cancel the job, as the Stop button does; on Yes cancels it. True on Yes.
  bool ConfirmCancel();
  // Cancels without asking: the current track ends as a shorter file and no other starts.
  void Cancel();
  // The program is closing: the job ends without its completion box.
  void EndQuietly() { m_quiet = true; }

  // What the session tells the dialog, on the UI thread. The label names the lowest-numbered
  // track being ripped; the bar shows the whole job's progress.
  void TrackStarted(int number);
  // `result`: the track's AccurateRip column, short and long.
  void TrackEnded(int number, const std::optional<std::pair<QString, QString>>& result);
  void ShowProgress(double fraction);

 public slots:
  // Escape does not close a running job; the Stop button is the way out.
  void reject() override {}

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Load();
  void OnStop();
  void RipCheckedTracks();
  void RunOnWorker();  // on the worker thread
  void JobEnded(const JobSummary& summary);
  void ShowRunningTrack();
  // The rip's files corrected from the CUETools database's parity, with this dialog's progress.
  void StartRepair();
  void RepairEnded(bool repaired, const QStringList& lines, const QString& error);
  void Finish();

  RipWindow m_window;
  MainState& m_state;
  bool& m_rippingActive;
  std::function<void()> m_stopRipping;
  QWidget* m_owner;
  bool m_finished = false;
  bool m_quiet = false;
  std::set<int> m_running;  // track numbers
  std::unique_ptr<WindowRipContext> m_context;
  std::unique_ptr<RipProof> m_proof;  // made and used on the worker thread while it runs
  bool m_online = false;
  std::optional<int> m_readSpeed;  // the saved "Read Speed"; none: the drive's own
  QStringList m_notes;
  std::unique_ptr<RipSession> m_session;
  std::shared_ptr<CtdbRipCheck> m_ctdb;
  bool m_repairing = false;
  std::thread m_worker;
};

}  // namespace qm::ripping
