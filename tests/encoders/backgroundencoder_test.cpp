// The encoder thread: every byte in order, a failure reported to the writer, the bound on what
// waits, and a writer that gives up.
#include "backgroundencoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "waiting.h"

namespace qm::encoders::test {
namespace {

// Keeps what it is given. It can be held at its next write, and can fail from its n-th write on.
struct Recorder {
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
  std::vector<uint8_t> bytes;
  std::atomic<int> writes{0};
  std::atomic<bool> finished{false};
  std::atomic<bool> destroyed{false};
  int failAtWrite = -1;

  void Release() {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    released.notify_all();
  }
};

class RecordingEncoder : public PcmEncoder {
 public:
  explicit RecordingEncoder(Recorder& r) : m_r(r) {}
  ~RecordingEncoder() override { m_r.destroyed = true; }
  bool Write(const void* pcm, size_t bytes, QString* error) override {
    std::unique_lock lock(m_r.mutex);
    m_r.released.wait(lock, [&] { return !m_r.held; });
    if (++m_r.writes == m_r.failAtWrite) {
      *error = QStringLiteral("No space left on device");
      return false;
    }
    const auto* in = static_cast<const uint8_t*>(pcm);
    m_r.bytes.insert(m_r.bytes.end(), in, in + bytes);
    return true;
  }
  bool Finish(QString*) override {
    m_r.finished = true;
    return true;
  }

 private:
  Recorder& m_r;
};

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
  return v;
}

TEST(BackgroundEncoder, PassesEveryByteInOrderThenFinishes) {
  Recorder r;
  const std::vector<uint8_t> input = Counting(100000);
  BackgroundEncoder encoder(std::make_unique<RecordingEncoder>(r), 1000);
  QString error;
  // Odd sizes, an empty write, and blocks larger than the bound.
  const size_t sizes[] = {1, 0, 3, 999, 4000, 1001};
  for (size_t at = 0, turn = 0; at < input.size(); ++turn) {
    const size_t size = std::min(sizes[turn % std::size(sizes)], input.size() - at);
    ASSERT_TRUE(encoder.Write(input.data() + at, size, &error));
    at += size;
  }
  ASSERT_TRUE(encoder.Finish(&error)) << error.toStdString();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.bytes, input);
}

TEST(BackgroundEncoder, AFailedWriteReachesTheWriterAndFinishDoesNotComplete) {
  Recorder r;
  r.failAtWrite = 3;
  BackgroundEncoder encoder(std::make_unique<RecordingEncoder>(r), 4096);
  const std::vector<uint8_t> block = Counting(1000);
  QString error;
  int accepted = 0;
  while (accepted < 10000 && encoder.Write(block.data(), block.size(), &error)) ++accepted;
  EXPECT_LT(accepted, 10000) << "the failure never reached the writer";
  EXPECT_EQ(error, QStringLiteral("No space left on device"));
  error.clear();
  EXPECT_FALSE(encoder.Finish(&error));
  EXPECT_EQ(error, QStringLiteral("No space left on device"));
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(r.bytes.size(), 2000u);
}

TEST(BackgroundEncoder, AWriterAheadOfTheBoundWaits) {
  Recorder r;
  r.held = true;
  const std::vector<uint8_t> block = Counting(100);
  std::atomic<int> written{0};
  {
    BackgroundEncoder encoder(std::make_unique<RecordingEncoder>(r), 300);
    std::thread writer([&] {
      QString error;
      for (int i = 0; i < 20; ++i)
        if (encoder.Write(block.data(), block.size(), &error)) ++written;
    });
    // Three blocks are taken and not yet encoded, one of them by the held encoder: the fourth
    // write waits for room.
    ASSERT_TRUE(qm::test::WaitUntil([&] { return written == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(written, 3);
    r.Release();
    writer.join();
    EXPECT_EQ(written, 20);
    QString error;
    ASSERT_TRUE(encoder.Finish(&error));
  }
  EXPECT_EQ(r.bytes.size(), 2000u);
}

TEST(BackgroundEncoder, GivenUpWithoutFinishTheEncoderIsLetGoUnfinished) {
  Recorder r;
  const std::vector<uint8_t> block = Counting(500);
  {
    BackgroundEncoder encoder(std::make_unique<RecordingEncoder>(r));
    QString error;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(encoder.Write(block.data(), block.size(), &error));
  }
  EXPECT_TRUE(r.destroyed);
  EXPECT_FALSE(r.finished);
}

}  // namespace
}  // namespace qm::encoders::test
