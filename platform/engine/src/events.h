// The engine's event thread: calls sync procedures, ends volume slides on time and frees
// auto-free streams after their last event, so that no program code runs on the output thread
// or inside an engine lock.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "stream.h"

namespace qm::engine {

class EventThread {
 public:
  // Started on first use; lives as long as the process, so that a sync procedure may call any
  // engine function, BASS_Free included.
  static EventThread& Get();

  // Runs the task on the event thread, after every task posted before it.
  void Post(std::function<void()> task);
  // Posts the sync calls of one event; each is skipped when the caller has stopped or freed the
  // stream since the event happened.
  void PostSyncs(std::shared_ptr<Stream> stream, std::vector<SyncCall> calls);
  // Completes the stream's slide `serial` at `end` and fires its SLIDE syncs.
  void WatchSlide(std::weak_ptr<Stream> stream, uint64_t serial, Clock::time_point end);

 private:
  struct SlideWatch {
    std::weak_ptr<Stream> stream;
    uint64_t serial;
    Clock::time_point end;
  };

  EventThread();
  void Run();
  void CompleteDueSlides(std::unique_lock<std::mutex>& lock);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::vector<SlideWatch> m_slides;
};

}  // namespace qm::engine
