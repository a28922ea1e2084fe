/*
 * Runs posted tasks one at a time on a single detached thread, in posting order. Sync calls and
 * finished slides go through the same queue, so a slide's syncs run after the tasks already
 * waiting. One mutex guards both the queue and the slide list, and is released while a task runs.
 */
#include "events.h"

#include <algorithm>
#include <thread>

namespace qm::engine {

EventThread& EventThread::Get() {
  // Never destroyed: the thread may still be running while static objects go at exit.
  static EventThread* instance = new EventThread;
  return *instance;
}

EventThread::EventThread() {
  std::thread([this] { Run(); }).detach();
}

void EventThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void EventThread::PostSyncs(std::shared_ptr<Stream> stream, std::vector<SyncCall> calls) {
  if (calls.empty()) return;
  Post([stream = std::move(stream), calls = std::move(calls)] {
    for (const SyncCall& call : calls) {
      // Compared again before each call, so when one procedure changes the stream's stop
      // generation, the rest of the batch is dropped.
      if (stream->StopGeneration() != call.stopGeneration) return;
      call.proc(call.sync, call.channel, call.data, call.user);
    }
  });
}

void EventThread::WatchSlide(std::weak_ptr<Stream> stream, uint64_t serial, Clock::time_point end) {
  {
    std::lock_guard lock(m_mutex);
    m_slides.push_back({std::move(stream), serial, end});
  }
  m_wake.notify_one();
}

// Runs on the event thread.
void EventThread::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (!m_tasks.empty()) {
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    CompleteDueSlides(lock);
    // The lock was released meanwhile, so a task may have arrived whose notify found nobody
    // waiting; sleeping now would miss it.
    if (!m_tasks.empty()) continue;
    if (m_slides.empty()) {
      m_wake.wait(lock);
    } else {
      const auto next = std::min_element(m_slides.begin(), m_slides.end(),
                                         [](auto& a, auto& b) { return a.end < b.end; });
      m_wake.wait_until(lock, next->end);
    }
  }
}

// Turns every slide that is due into a task that fires its syncs.
void EventThread::CompleteDueSlides(std::unique_lock<std::mutex>& lock) {
  const auto now = Clock::now();
  std::vector<SlideWatch> due;
  std::erase_if(m_slides, [&](const SlideWatch& w) {
    if (w.end > now) return false;
    due.push_back(w);
    return true;
  });
  // PostSyncs locks m_mutex itself and would deadlock if it were still held here.
  lock.unlock();
  for (const SlideWatch& w : due) {
    std::shared_ptr<Stream> stream = w.stream.lock();
    if (!stream || !stream->CompleteSlide(w.serial, now)) continue;
    PostSyncs(stream, stream->TakeSyncs(BASS_SYNC_SLIDE));
  }
  lock.lock();
}

}  // namespace qm::engine
