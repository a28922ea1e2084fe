/*
 * Polls a condition on the calling thread while delivering that thread's Qt events, until it holds
 * or the time is up.
 */
#include "waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace qm::test {

bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit,
                    const std::function<void()>& eachTurn) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // One last check, as time passed since the loop's own.
    if (clock.elapsed() > limit.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
    if (eachTurn) eachTurn();
  }
  return true;
}

}  // namespace qm::test
