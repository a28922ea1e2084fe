// The engine's state: initialisation, the output and its thread, and the table of streams.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "output.h"
#include "stream.h"

namespace qm::engine {

class Engine {
 public:
  static Engine& Get();

  // Each returns an engine error code, BASS_OK on success.
  int Init(int device);
  int Stop();
  int Free();
  bool Initialised() const;
  // Changes with every BASS_Init and BASS_Free, so a stream opened across one is refused.
  uint64_t InitGeneration() const;

  // Registers a stream on an opened track; 0 with *error when the engine was freed or
  // initialised again since `initGeneration`.
  HSTREAM AddStream(DWORD flags, std::unique_ptr<SectorSource> source, uint32_t sectors,
                    uint64_t initGeneration, int* error);
  // The live stream of a handle; null for 0 and stale handles.
  std::shared_ptr<Stream> Find(DWORD handle) const;
  // Frees a stream at the caller's request; false when the handle is stale.
  bool FreeStream(DWORD handle);
  // Stops a stream at the caller's request; an auto-free stream is freed.
  bool StopStream(DWORD handle);
  // Starts or resumes playing and wakes the output thread.
  void StartPlaying(const std::shared_ptr<Stream>& stream);
  // Bytes mixed but not yet heard, from the output's delay.
  uint64_t QueuedBytes() const;
  HSYNC NextSyncHandle();

  // Called when a stream has delivered its last byte; runs its END syncs and, for an auto-free
  // stream, frees it afterwards on the event thread.
  void StreamEnded(const std::shared_ptr<Stream>& stream);

 private:
  Engine() = default;
  void RunOutput(AudioOutput* output);
  bool MixOnce(AudioOutput* output, std::vector<int32_t>& mix, std::vector<uint8_t>& pcm,
               std::vector<int16_t>& out);
  bool WaitForWork(std::vector<std::shared_ptr<Stream>>& playing);
  void ReadFailed(const std::shared_ptr<Stream>& stream, int error);
  void FreeAfterEvents(const std::shared_ptr<Stream>& stream);
  void RemoveFinished(const std::shared_ptr<Stream>& stream);
  std::shared_ptr<Stream> Unregister(DWORD handle);
  void RecordDelay(size_t frames);

  std::mutex m_lifecycleMutex;  // serialises Init, Stop and Free
  mutable std::mutex m_mutex;   // the fields below
  std::condition_variable m_wake;
  bool m_initialised = false;
  bool m_quit = false;
  bool m_flushRequested = false;
  uint64_t m_initGeneration = 0;
  DWORD m_nextHandle = 1;
  std::map<DWORD, std::shared_ptr<Stream>> m_streams;
  std::unique_ptr<AudioOutput> m_output;
  std::thread m_outputThread;

  std::atomic<HSYNC> m_nextSync{1};
  std::atomic<uint64_t> m_delayFrames{0};
  std::atomic<int64_t> m_delayStamp{0};  // steady clock, nanoseconds
};

// Registers a stream on an opened track of `sectors` sectors. Only the decode and auto-free bits
// of flags are kept. 0 with *error when the engine is not initialised, or has been freed or
// initialised again since initGeneration (Engine::InitGeneration before the track was opened).
HSTREAM CreateSourceStream(std::unique_ptr<SectorSource> source, uint32_t sectors, DWORD flags,
                           uint64_t initGeneration, int* error);

}  // namespace qm::engine
