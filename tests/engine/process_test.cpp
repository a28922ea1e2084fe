// Feeding a child process through its input pipe: every byte arrives in order however slowly the
// child reads, a child that reads nothing holds a writer only as long as allowed, and a child that
// is gone is an error, never a signal.
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "discfixture.h"

namespace qm::engine {
namespace {

ChildProcess StartShell(const std::string& script, const std::string& arg = {}) {
  ChildProcess child;
  int error = 0;
  std::vector<std::string> argv{"sh", "-c", script, "sh"};
  if (!arg.empty()) argv.push_back(arg);
  EXPECT_TRUE(ChildProcess::Start("/bin/sh", argv, &child, &error)) << error;
  return child;
}

// Several times the pipe's size, so that the writer waits for room again and again.
std::vector<uint8_t> Pattern(size_t bytes) {
  std::vector<uint8_t> data(bytes);
  uint32_t x = 12345;
  for (uint8_t& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

TEST(ChildProcessTest, EveryByteArrivesInOrderThroughASlowReader) {
  test::TempDir dir;
  const std::string out = dir.File("received");
  // Reads in small pieces with pauses, as a busy encoder does.
  ChildProcess child = StartShell(
      "dd bs=4096 count=64 iflag=fullblock of=\"$1\" 2>/dev/null; sleep 0.05; "
      "cat >> \"$1\"",
      out);
  const std::vector<uint8_t> data = Pattern(5 << 20);
  size_t written = 0;
  int error = 0;
  while (written < data.size()) {
    ASSERT_TRUE(
        child.WriteSome(data.data() + written, data.size() - written, 100, &written, &error))
        << error;
  }
  EXPECT_TRUE(child.Finish(10000).Success());
  EXPECT_EQ(test::ReadFileBytes(out), data);
}

TEST(ChildProcessTest, AChildThatReadsNothingHoldsTheWriterOnlyAsLongAsAllowed) {
  ChildProcess child = StartShell("exec sleep 30");
  const std::vector<uint8_t> data = Pattern(4 << 20);
  size_t written = 0;
  int error = 0;
  EXPECT_TRUE(child.WriteSome(data.data(), data.size(), 200, &written, &error));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, data.size());
  EXPECT_EQ(child.Unread(), written);
  const ChildExit exit = child.Finish(0);
  EXPECT_TRUE(exit.terminated);
}

TEST(ChildProcessTest, AChildThatIsGoneIsAnErrorNotASignal) {
  ChildProcess child = StartShell("exit 0");
  const std::vector<uint8_t> data = Pattern(4 << 20);
  size_t written = 0;
  int error = 0;
  bool ok = true;
  for (int i = 0; ok && i < 100; ++i)
    ok = child.WriteSome(data.data(), data.size(), 100, &written, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, EPIPE);
  EXPECT_TRUE(child.ReaderGone());
  EXPECT_TRUE(child.Finish(5000).Success());
}

}  // namespace
}  // namespace qm::engine
