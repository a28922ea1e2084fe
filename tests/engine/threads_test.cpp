// The engine used from several threads at once, as the parallel ripper uses it: error codes stay
// with their thread, handles cross threads, streams and encoders run side by side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "encode_probe.h"
#include "encode_process.h"
#include "streams_testing.h"
#include "waiting.h"

namespace {

using qm::test::AudioDisc;
using qm::test::ExpectedTrackPcm;
using qm::test::ReadFileBytes;

constexpr DWORD kFailed = static_cast<DWORD>(-1);

class EngineThreadsTest : public qm::test::StreamTest {
 protected:
  void TearDown() override {
    StreamTest::TearDown();
    EXPECT_TRUE(qm::test::NoChildren()) << "a child was left behind";
  }

  // Reads a decoding stream to its end on the calling thread; every byte, or nothing when a read
  // failed or the thread's error code was not BASS_OK after a read.
  static std::vector<uint8_t> ReadAll(HSTREAM stream, DWORD blockBytes) {
    std::vector<uint8_t> all, block(blockBytes);
    while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
      const DWORD got = BASS_ChannelGetData(stream, block.data(), blockBytes);
      if (got == kFailed || BASS_ErrorGetCode() != BASS_OK) return {};
      all.insert(all.end(), block.begin(), block.begin() + got);
    }
    return all;
  }

  static std::vector<uint8_t> WaveOf(const std::vector<uint8_t>& pcm) {
    const auto header = qm::engine::WaveHeader(BASS_CHANNELINFO{44100, 2, 0, 0});
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
    return bytes;
  }
};

struct FailingCall {
  const char* name;
  std::function<void()> call;
  int code;
};

// A failing call on a worker thread sets that thread's code only; a succeeding call on the main
// thread in the middle changes neither thread's code.
TEST_F(EngineThreadsTest, ErrorCodesStayWithTheThreadThatMadeTheCall) {
  const std::string wma = m_dir.File("never.wma");
  uint8_t byte = 0;
  const std::vector<FailingCall> calls = {
      {"free a stale handle", [] { BASS_StreamFree(0xDEAD); }, BASS_ERROR_HANDLE},
      {"read a stale handle", [&] { BASS_ChannelGetData(0xDEAD, &byte, 1); }, BASS_ERROR_HANDLE},
      {"a drive that does not exist", [] { BASS_CD_GetTracks(999); }, BASS_ERROR_DEVICE},
      {"a WMA rate not offered",
       [&] { BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 1, wma.c_str()); },
       BASS_ERROR_ILLPARAM},
      {"feed a channel without encoder", [&] { BASS_Encode_Write(0xDEAD, &byte, 1); },
       BASS_ERROR_HANDLE},
      {"a dummy stream at 22050 Hz",
       [] { BASS_StreamCreate(22050, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr); },
       BASS_ERROR_FORMAT},
  };
  for (const FailingCall& c : calls) {
    std::promise<void> failed, mainDone;
    std::future<void> mainDoneFuture = mainDone.get_future();
    int codeAfterFailure = BASS_OK, codeAfterMain = BASS_OK;
    std::thread worker([&] {
      c.call();
      codeAfterFailure = BASS_ErrorGetCode();
      failed.set_value();
      mainDoneFuture.wait();
      codeAfterMain = BASS_ErrorGetCode();
    });
    failed.get_future().wait();
    ASSERT_NE(BASS_SetConfig(BASS_CONFIG_FLOATDSP, 0), kFailed);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK) << c.name;
    mainDone.set_value();
    worker.join();
    EXPECT_EQ(codeAfterFailure, c.code) << c.name;
    EXPECT_EQ(codeAfterMain, c.code) << c.name;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK) << c.name;
  }
}

// Four threads each open and read their own track of one image at the same time; the main thread
// frees the handles they made.
TEST_F(EngineThreadsTest, StreamsOfOneImageAreReadOnSeveralThreadsAtOnce) {
  const auto disc = AudioDisc({1.5, 2.0, 1.0, 2.5});
  const DWORD drive = AddDisc(disc);
  std::vector<std::vector<uint8_t>> read(disc.tracks.size());
  std::vector<HSTREAM> handles(disc.tracks.size());
  std::vector<std::thread> threads;
  for (DWORD t = 0; t < disc.tracks.size(); ++t) {
    threads.emplace_back([&, t] {
      handles[t] = BASS_CD_StreamCreate(drive, t, BASS_STREAM_DECODE);
      if (handles[t] && BASS_ErrorGetCode() == BASS_OK)
        read[t] = ReadAll(handles[t], 5000 + 1000 * t);
    });
  }
  for (auto& thread : threads) thread.join();
  for (DWORD t = 0; t < disc.tracks.size(); ++t) {
    ASSERT_NE(handles[t], 0u) << "track " << t;
    EXPECT_TRUE(read[t] == ExpectedTrackPcm(disc, t)) << "track " << t;
    EXPECT_EQ(BASS_ChannelGetPosition(handles[t]), read[t].size()) << "track " << t;
    EXPECT_TRUE(BASS_StreamFree(handles[t])) << "track " << t;
  }
  EXPECT_FALSE(BASS_StreamFree(handles[0]));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

// Reads of one stream from two threads are serialised: together they get every byte once.
TEST_F(EngineThreadsTest, OneStreamReadFromTwoThreadsLosesAndRepeatsNothing) {
  const auto disc = AudioDisc({3.0});
  const DWORD drive = AddDisc(disc);
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u);
  uint64_t totals[2] = {0, 0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      std::vector<uint8_t> block(4096);
      while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
        const DWORD got = BASS_ChannelGetData(stream, block.data(), 4096);
        if (got == kFailed) return;
        totals[i] += got;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(totals[0] + totals[1], ExpectedTrackPcm(disc, 0).size());
  EXPECT_EQ(BASS_ChannelGetPosition(stream), ExpectedTrackPcm(disc, 0).size());
  BASS_StreamFree(stream);
}

// Encoder processes on dummy channels, each fed by its own thread with BASS_Encode_Write and
// stopped by the main thread: every one gets its own samples after the WAVE header.
TEST_F(EngineThreadsTest, EncodersOnDummyChannelsAreFedFromTheirOwnThreads) {
  constexpr int kEncoders = 3;
  std::vector<std::vector<uint8_t>> pcm;
  std::vector<std::string> outs;
  std::vector<HSTREAM> channels;
  for (int i = 0; i < kEncoders; ++i) {
    pcm.push_back(qm::test::GeneratedPcm(0.5 + 0.25 * i, i));
    outs.push_back(m_dir.File("encoded " + std::to_string(i) + ".wav"));
    const HSTREAM channel =
        BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr);
    ASSERT_NE(channel, 0u) << BASS_ErrorGetCode();
    channels.push_back(channel);
  }
  std::vector<int> writeFailures(kEncoders, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kEncoders; ++i) {
    threads.emplace_back([&, i] {
      const char* argv[] = {"tee", outs[i].c_str(), nullptr};
      if (!BASS_Encode_StartArgv(channels[i], argv, 0, nullptr, nullptr)) {
        writeFailures[i] = -1;
        return;
      }
      for (size_t at = 0; at < pcm[i].size(); at += 7000) {
        const DWORD n = static_cast<DWORD>(std::min<size_t>(7000, pcm[i].size() - at));
        if (!BASS_Encode_Write(channels[i], pcm[i].data() + at, n)) ++writeFailures[i];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kEncoders; ++i) {
    EXPECT_EQ(writeFailures[i], 0) << "encoder " << i;
    EXPECT_TRUE(BASS_Encode_Stop(channels[i])) << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_StreamFree(channels[i]));
    EXPECT_TRUE(ReadFileBytes(outs[i]) == WaveOf(pcm[i])) << "encoder " << i;
  }
}

// WMA encoders on two threads at once write the same file as one encoder alone.
TEST_F(EngineThreadsTest, WmaEncodersRunSideBySideOnTheirOwnThreads) {
  const auto pcm = qm::test::GeneratedPcm(2.0);
  auto encode = [&](const std::string& path) {
    const HWMENCODE encoder =
        BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, path.c_str());
    if (!encoder) return BASS_ErrorGetCode();
    BASS_WMA_EncodeSetTag(encoder, "Title", "Side by side");
    BASS_WMA_EncodeSetTag(encoder, "", "");
    for (size_t at = 0; at < pcm.size(); at += 20000) {
      const DWORD n = static_cast<DWORD>(std::min<size_t>(20000, pcm.size() - at));
      if (!BASS_WMA_EncodeWrite(encoder, pcm.data() + at, n)) return BASS_ErrorGetCode();
    }
    BASS_WMA_EncodeClose(encoder);
    return BASS_ErrorGetCode();
  };
  const std::string alone = m_dir.File("alone.wma"), a = m_dir.File("a/x.wma"),
                    b = m_dir.File("b/x.wma");
  ASSERT_EQ(encode(alone), BASS_OK);
  std::filesystem::create_directories(m_dir.File("a"));
  std::filesystem::create_directories(m_dir.File("b"));
  int codeA = -2, codeB = -2;
  std::thread first([&] { codeA = encode(a); }), second([&] { codeB = encode(b); });
  first.join();
  second.join();
  EXPECT_EQ(codeA, BASS_OK);
  EXPECT_EQ(codeB, BASS_OK);
  const auto reference = ReadFileBytes(alone);
  ASSERT_GT(reference.size(), 1000u);
  EXPECT_TRUE(ReadFileBytes(a) == reference);
  EXPECT_TRUE(ReadFileBytes(b) == reference);
}

// An encoder that ends without reading: the writes fail with BASS_ERROR_CREATE on the feeding
// thread, and the stop reports the failure too.
TEST_F(EngineThreadsTest, WritesToAFailedEncoderFailAndTheStopSaysSo) {
  const HSTREAM channel =
      BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr);
  ASSERT_NE(channel, 0u);
  const char* argv[] = {"false", nullptr};
  ASSERT_NE(BASS_Encode_StartArgv(channel, argv, 0, nullptr, nullptr), 0u);
  const auto pcm = qm::test::GeneratedPcm(2.0);
  int code = BASS_OK;
  std::thread feeder([&] {
    for (int i = 0; i < 50 && code == BASS_OK; ++i) {
      if (!BASS_Encode_Write(channel, pcm.data(), static_cast<DWORD>(pcm.size())))
        code = BASS_ErrorGetCode();
    }
  });
  feeder.join();
  EXPECT_EQ(code, BASS_ERROR_CREATE);
  EXPECT_FALSE(BASS_Encode_Stop(channel));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CREATE);
  BASS_StreamFree(channel);
}

// A stop from another thread reaches a write that waits for an encoder that reads nothing: the
// write returns at once instead of after the encoder's stall limit (30 s), and the stop ends the
// encoder (a timeout: it had to be ended).
TEST_F(EngineThreadsTest, AnInterruptFreesAWriteThatWaitsForAStuckEncoder) {
  const HSTREAM channel =
      BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr);
  ASSERT_NE(channel, 0u);
  const char* argv[] = {"sleep", "600", nullptr};
  ASSERT_NE(BASS_Encode_StartArgv(channel, argv, 0, nullptr, nullptr), 0u);
  const auto pcm = qm::test::GeneratedPcm(12.0);  // more than the pipe holds
  std::atomic<bool> returned{false};
  std::atomic<bool> wrote{false};
  std::thread feeder([&] {
    wrote = BASS_Encode_Write(channel, pcm.data(), static_cast<DWORD>(pcm.size()));
    returned = true;
  });
  // The write waits: the pipe is full.
  EXPECT_FALSE(
      qm::test::WaitUntil([&] { return returned.load(); }, std::chrono::milliseconds(500)));
  EXPECT_TRUE(BASS_Encode_Interrupt(channel));
  // Ten seconds: far more than the interrupt takes, far less than the stall limit.
  const bool freed = qm::test::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(10));
  if (!freed) BASS_Encode_Stop(channel);  // lets the thread go before the test fails
  feeder.join();
  ASSERT_TRUE(freed);
  EXPECT_TRUE(wrote);  // queued for the stop
  EXPECT_FALSE(BASS_Encode_Stop(channel));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_TIMEOUT);
  BASS_StreamFree(channel);
  EXPECT_FALSE(BASS_Encode_Interrupt(channel));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

DWORD Proc(HSTREAM, void*, DWORD, void*) {
  return 0;
}

TEST_F(EngineThreadsTest, DummyStreamsRefuseWhatTheyCannotBe) {
  struct Case {
    const char* name;
    DWORD freq, chans, flags;
    STREAMPROC* proc;
    int code;
  };
  const Case cases[] = {
      {"a stream procedure", 44100, 2, BASS_STREAM_DECODE, &Proc, BASS_ERROR_NOTAVAIL},
      {"mono", 44100, 1, BASS_STREAM_DECODE, STREAMPROC_DUMMY, BASS_ERROR_FORMAT},
      {"48000 Hz", 48000, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, BASS_ERROR_FORMAT},
      {"not decoding", 44100, 2, 0, STREAMPROC_DUMMY, BASS_ERROR_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BASS_StreamCreate(c.freq, c.chans, c.flags, c.proc, nullptr), 0u) << c.name;
    EXPECT_EQ(BASS_ErrorGetCode(), c.code) << c.name;
  }
  const HSTREAM dummy = BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr);
  ASSERT_NE(dummy, 0u);
  uint8_t block[64];
  EXPECT_EQ(BASS_ChannelGetData(dummy, block, sizeof block), 0u);
  EXPECT_EQ(BASS_ChannelIsActive(dummy), DWORD{BASS_ACTIVE_STOPPED});
  EXPECT_TRUE(BASS_StreamFree(dummy));
  BASS_Free();
  EXPECT_EQ(BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

}  // namespace
