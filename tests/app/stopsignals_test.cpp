// The stop signals reach the event loop: each of Ctrl-C, SIGTERM and SIGHUP, raised in the
// process, runs the callback on the UI thread with its number, and the process lives on.
#include "stopsignals.h"

#include <gtest/gtest.h>

#include <QThread>
#include <csignal>

#include "waiting.h"

namespace qm::test {
namespace {

class StopSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalsTest, TheSignalReachesTheCallbackOnTheUiThread) {
  std::vector<int> seen;
  QThread* thread = nullptr;
  {
    StopSignals watch([&](int signal) {
      seen.push_back(signal);
      thread = QThread::currentThread();
    });
    ASSERT_EQ(std::raise(GetParam()), 0);
    EXPECT_TRUE(WaitWithEvents([&] { return !seen.empty(); }, std::chrono::seconds(5)));
  }
  EXPECT_EQ(seen, std::vector<int>{GetParam()});
  EXPECT_EQ(thread, QThread::currentThread());
  // Once it has gone, the signals' own actions are back.
  struct sigaction now {};
  sigaction(GetParam(), nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace qm::test
