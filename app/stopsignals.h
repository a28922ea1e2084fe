// Ctrl-C, SIGTERM and SIGHUP reach the window as events: a signal handler can do nothing of the
// window's, so it only writes the signal's number to a pipe that the event loop watches.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qm {

class StopSignals : public QObject {
 public:
  // onSignal runs on the UI thread with the signal's number. One object at a time.
  explicit StopSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
  // The signals' default actions come back.
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void Read();

  std::function<void(int)> m_onSignal;
  int m_pipe[2] = {-1, -1};
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace qm
