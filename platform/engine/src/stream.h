// One CD stream: its state, attributes, syncs and the sectors it reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "bass.h"
#include "cddrive.h"

namespace qm::engine {

using Clock = std::chrono::steady_clock;

constexpr DWORD kFrameBytes = 4;  // 16-bit stereo
constexpr DWORD kSampleRate = 44100;
constexpr DWORD kBytesPerSecond = kSampleRate * kFrameBytes;

enum class StreamState { Stopped, Playing, Paused, Ended, Freed };

// A sync call about to be made: the procedure, its arguments and the stop generation of the
// stream when the event happened (a later stop or free by the caller cancels it).
struct SyncCall {
  SYNCPROC* proc = nullptr;
  HSYNC sync = 0;
  DWORD channel = 0;
  DWORD data = 0;
  DWORD user = 0;
  uint64_t stopGeneration = 0;
};

struct PullResult {
  size_t bytes = 0;
  bool ended = false;  // the last byte of the track has been delivered
  bool failed = false;
  int error = BASS_OK;
};

struct Gains {
  float left = 1.0f;
  float right = 1.0f;
};

class Stream {
 public:
  Stream(DWORD handle, DWORD flags, std::unique_ptr<SectorSource> source, uint32_t sectors);

  DWORD Handle() const { return m_handle; }
  DWORD Flags() const { return m_flags; }
  bool IsDecode() const { return (m_flags & BASS_STREAM_DECODE) != 0; }
  bool IsAutoFree() const { return (m_flags & BASS_STREAM_AUTOFREE) != 0; }
  uint64_t Length() const { return m_length; }

  // Reads the next bytes into out while the stream is playing (a decoding stream plays until
  // its end). Takes the reading lock and may block on the drive; a seek, pause or stop during
  // the read discards the block.
  PullResult Pull(uint8_t* out, size_t bytes);
  // What the source's error correction could not vouch for; takes the reading lock.
  std::vector<ReadIssue> SourceIssues();

  // State and attributes; each takes the state lock only.
  StreamState State() const;
  void SetState(StreamState state);
  // Changes the state only when it is still `from`; false when something else changed it first.
  bool Transition(StreamState from, StreamState to);
  // Moves to a new read position (a multiple of 4 bytes, at most the length).
  void Seek(uint64_t position);
  uint64_t ReadPosition() const;
  // The position heard now when `queuedBytes` mixed bytes are still in the output.
  uint64_t HeardPosition(uint64_t queuedBytes) const;
  // The stream stops or is freed at the caller's request: pending syncs of earlier events are
  // cancelled; Freed also drops every sync.
  void StopByCaller(StreamState state);
  uint64_t StopGeneration() const;

  void GetAttributes(int* volume, int* pan) const;
  void SetAttributes(int volume, int pan);
  // Starts a slide; returns its serial for CompleteSlide.
  uint64_t StartSlide(int volume, int pan, std::chrono::milliseconds duration);
  // Ends the slide with this serial when it is due; false when it was replaced or cancelled.
  bool CompleteSlide(uint64_t serial, Clock::time_point now);
  Gains CurrentGains(Clock::time_point now) const;

  // The peaks (0 to 32768 a side) of the mixed block that ends at byte `end` of the track.
  void RecordLevel(uint64_t end, uint32_t left, uint32_t right);
  // The peaks of the block that holds byte `position`, as a level word (left low, right high);
  // 0 when no block recorded lately holds it.
  DWORD LevelAt(uint64_t position) const;

  void AddSync(HSYNC sync, DWORD type, SYNCPROC* proc, DWORD user);
  // The syncs of this type to call for an event now; one-time syncs are removed.
  std::vector<SyncCall> TakeSyncs(DWORD type, DWORD data = 0);

 private:
  struct Sync {
    HSYNC handle;
    DWORD type;
    SYNCPROC* proc;
    DWORD user;
    bool oneTime;
  };
  struct Slide {
    bool active = false;
    uint64_t serial = 0;
    float fromVolume = 0, toVolume = 0, fromPan = 0, toPan = 0;
    Clock::time_point start;
    std::chrono::milliseconds duration{0};
  };

  bool Fill(uint64_t position, int* error);  // needs m_ioMutex
  void PresentValues(Clock::time_point now, float* volume, float* pan) const;

  const DWORD m_handle;
  const DWORD m_flags;
  const uint64_t m_length;
  const uint32_t m_sectors;

  // Reading lock: the source and the sector buffer.
  std::mutex m_ioMutex;
  std::unique_ptr<SectorSource> m_source;
  std::vector<uint8_t> m_buffer;
  uint64_t m_bufferStart = 0;  // byte offset of m_buffer[0] in the track
  size_t m_bufferBytes = 0;

  // State lock: everything below.
  mutable std::mutex m_mutex;
  StreamState m_state;
  uint64_t m_readPosition = 0;
  uint64_t m_playBase = 0;  // where playing last (re)started: the heard position never goes below
  uint64_t m_seekGeneration = 0;
  uint64_t m_stopGeneration = 0;
  float m_volume = 100;
  float m_pan = 0;
  Slide m_slide;
  uint64_t m_nextSlideSerial = 1;
  std::vector<Sync> m_syncs;
  // The peaks of the last blocks mixed, oldest first: enough to cover what the output still
  // holds.
  struct Level {
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t left = 0;
    uint32_t right = 0;
  };
  static constexpr size_t kLevelHistory = 128;
  std::vector<Level> m_levels;
};

}  // namespace qm::engine
