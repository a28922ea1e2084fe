// Bounded waits of the tests. Each gives the condition's last value, for the test to assert on.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qm::test {

// Checks `done` every few milliseconds, sleeping between checks: for what engine threads and
// child processes do on their own.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The same on the UI thread: Qt's events (queued calls from engine threads, timers, replies) are
// delivered between checks, and `eachTurn` runs after them when given.
bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit,
                    const std::function<void()>& eachTurn = {});

}  // namespace qm::test
