// Shared pieces of the stream tests: an initialised engine on the silent output, disc images as
// virtual drives, a recorder for sync calls and a bounded wait.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bass.h"
#include "discfixture.h"
#include "waiting.h"

namespace qm::test {

inline double Seconds(QWORD bytes) {
  return static_cast<double>(bytes) / 176400.0;
}

struct SyncRecord {
  DWORD kind;
  HSYNC sync;
  DWORD channel;
  DWORD data;
  DWORD user;
  std::thread::id thread;
};

// Every sync call the engine makes, from whichever thread.
class SyncLog {
 public:
  static SyncLog& Get() {
    static SyncLog log;
    return log;
  }
  static void EndProc(HSYNC s, DWORD c, DWORD d, DWORD u) { Get().Add(BASS_SYNC_END, s, c, d, u); }
  static void SlideProc(HSYNC s, DWORD c, DWORD d, DWORD u) {
    Get().Add(BASS_SYNC_SLIDE, s, c, d, u);
  }
  static void ErrorProc(HSYNC s, DWORD c, DWORD d, DWORD u) {
    Get().Add(BASS_SYNC_CD_ERROR, s, c, d, u);
  }

  void Clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
  }
  std::vector<SyncRecord> Of(DWORD kind, DWORD channel) {
    std::lock_guard lock(m_mutex);
    std::vector<SyncRecord> found;
    for (const auto& r : m_records) {
      if (r.kind == kind && r.channel == channel) found.push_back(r);
    }
    return found;
  }

 private:
  void Add(DWORD kind, HSYNC s, DWORD c, DWORD d, DWORD u) {
    std::lock_guard lock(m_mutex);
    m_records.push_back({kind, s, c, d, u, std::this_thread::get_id()});
  }
  std::mutex m_mutex;
  std::vector<SyncRecord> m_records;
};

// An engine initialised on the silent output, with a folder for disc images.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
    BASS_Free();  // whatever an earlier test left behind
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    SyncLog::Get().Clear();
  }
  void TearDown() override {
    BASS_Free();
    BASS_CD_ResetDrives();
  }

  // Writes the disc as an image and adds it as a virtual drive; its drive index.
  DWORD AddDisc(const FixtureDisc& disc) {
    const FixtureImage image = WriteFixture(m_dir.path(), "disc" + std::to_string(m_discs++), disc);
    const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
    EXPECT_NE(drive, static_cast<DWORD>(-1));
    return drive;
  }

  TempDir m_dir;
  int m_discs = 0;
};

}  // namespace qm::test
