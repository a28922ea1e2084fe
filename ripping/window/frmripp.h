// The modal progress dialog of a ripping job: names the track, shows its progress and the
// folder, offers a confirmed cancel, and runs the job one second after it opens.
#pragma once

#include <QDialog>
#include <functional>

#include "ripwindow.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qm {
struct MainState;
}  // namespace qm

namespace qm::ripping {

class frmRipp : public QDialog {
  Q_OBJECT
 public:
  // stopRipping raises the extraction routines' stop request (the window's StopRipping). The
  // dialog belongs to window.window.
  frmRipp(RipWindow window, MainState& state, std::function<void()> stopRipping);
  ~frmRipp() override;

  // The delay between opening and the job's start (1000 ms); tests shorten it.
  static void SetStartInterval(int milliseconds);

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

  RipWindow m_window;
  MainState& m_state;
  std::function<void()> m_stopRipping;
  QWidget* m_owner;
  bool m_finished = false;
  bool m_quiet = false;
};

}  // namespace qm::ripping
