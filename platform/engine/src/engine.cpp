// The engine core: initialisation, the stream table and the threads that play.
//
// Threads. The program's threads call the BASS_ functions; any of them may call any function
// (bass.h says what callers on several threads keep to).
// The output thread (one while the engine is initialised) mixes the playing streams, reading
// their sectors itself, and writes the mix to the output; it never runs program code. The event
// thread (one for the process, see events.h) calls sync procedures, ends slides and frees
// auto-free streams after their last event. A decoding stream is read on the thread that calls
// BASS_ChannelGetData, which also feeds its encoders.
//
// Lock order. Engine::m_lifecycleMutex, then a stream's reading lock (Stream::m_ioMutex, held
// while sectors are read), then Engine::m_mutex (the stream table), then a stream's state lock
// (Stream::m_mutex), then the event thread's queue lock. A thread holding one of them takes only
// those after it. No lock is held while a sync procedure or an encoder function is called, or
// while the output is written, so a sync procedure may call back into the engine.
//
// Positions. A playing stream's position is what the listener hears: the bytes mixed, less those
// still in the output's buffer (at most about 0.1 s), never less than where playing last
// started. A paused stream holds the position it had mixed when paused.
#include "engine.h"

#include <cstdlib>
#include <string>

#include "enginecore.h"
#include "events.h"

namespace qm::engine {
namespace {

constexpr const char* kOutputVariable = "QUILLMERE_AUDIO_OUTPUT";

std::unique_ptr<AudioOutput> CreateConfiguredOutput() {
  const char* name = std::getenv(kOutputVariable);
  const std::string pcm = name && *name ? name : "default";
  return pcm == "null" ? CreateNullOutput() : CreateAlsaOutput(pcm);
}

}  // namespace

Engine& Engine::Get() {
  // Never destroyed: a program may end without BASS_Free while the output thread runs.
  static Engine* instance = new Engine;
  return *instance;
}

int Engine::Init(int device) {
  std::lock_guard lifecycle(m_lifecycleMutex);
  if (device != 0 && device != 1 && device != -1) return BASS_ERROR_DEVICE;
  if (Initialised()) return BASS_ERROR_ALREADY;
  auto output = device == 0 ? CreateNullOutput() : CreateConfiguredOutput();
  int error = BASS_OK;
  if (!output->Open(SampleFormat::S16LE, static_cast<int>(kSampleRate), 2, &error)) {
    return error == BASS_OK ? BASS_ERROR_DEVICE : error;
  }
  std::lock_guard lock(m_mutex);
  m_output = std::move(output);
  m_initialised = true;
  m_quit = false;
  m_flushRequested = false;
  ++m_initGeneration;
  m_delayFrames = 0;
  m_outputThread = std::thread([this, out = m_output.get()] { RunOutput(out); });
  return BASS_OK;
}

int Engine::Stop() {
  std::lock_guard lifecycle(m_lifecycleMutex);
  std::lock_guard lock(m_mutex);
  if (!m_initialised) return BASS_ERROR_INIT;
  // The output stops at once; the streams it was playing wait, paused.
  for (auto& [handle, stream] : m_streams) {
    if (!stream->IsDecode()) stream->Transition(StreamState::Playing, StreamState::Paused);
  }
  m_flushRequested = true;
  m_wake.notify_all();
  return BASS_OK;
}

int Engine::Free() {
  std::lock_guard lifecycle(m_lifecycleMutex);
  std::map<DWORD, std::shared_ptr<Stream>> streams;
  {
    std::lock_guard lock(m_mutex);
    if (!m_initialised) return BASS_ERROR_INIT;
    m_initialised = false;
    m_quit = true;
    ++m_initGeneration;
    streams.swap(m_streams);
  }
  m_wake.notify_all();
  m_outputThread.join();
  m_output.reset();
  m_delayFrames = 0;
  for (auto& [handle, stream] : streams) {
    stream->StopByCaller(StreamState::Freed);
    EncodersChannelFreed(handle, false);
  }
  return BASS_OK;
}

bool Engine::Initialised() const {
  std::lock_guard lock(m_mutex);
  return m_initialised;
}

uint64_t Engine::InitGeneration() const {
  std::lock_guard lock(m_mutex);
  return m_initGeneration;
}

HSTREAM Engine::AddStream(DWORD flags, std::unique_ptr<SectorSource> source, uint32_t sectors,
                          uint64_t initGeneration, int* error) {
  std::lock_guard lock(m_mutex);
  if (!m_initialised || initGeneration != m_initGeneration) {
    *error = BASS_ERROR_INIT;
    return 0;
  }
  const DWORD handle = m_nextHandle;
  m_nextHandle = m_nextHandle == 0xFFFFFFFFu ? 1 : m_nextHandle + 1;
  m_streams[handle] = std::make_shared<Stream>(handle, flags, std::move(source), sectors);
  return handle;
}

HSTREAM CreateSourceStream(std::unique_ptr<SectorSource> source, uint32_t sectors, DWORD flags,
                           uint64_t initGeneration, int* error) {
  const DWORD kept = flags & (BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  return Engine::Get().AddStream(kept, std::move(source), sectors, initGeneration, error);
}

std::shared_ptr<Stream> Engine::Find(DWORD handle) const {
  std::lock_guard lock(m_mutex);
  auto it = m_streams.find(handle);
  return it == m_streams.end() ? nullptr : it->second;
}

std::shared_ptr<Stream> Engine::Unregister(DWORD handle) {
  std::lock_guard lock(m_mutex);
  auto it = m_streams.find(handle);
  if (it == m_streams.end()) return nullptr;
  auto stream = std::move(it->second);
  m_streams.erase(it);
  return stream;
}

bool Engine::FreeStream(DWORD handle) {
  auto stream = Unregister(handle);
  if (!stream) return false;
  const bool ended = stream->State() == StreamState::Ended;
  stream->StopByCaller(StreamState::Freed);
  EncodersChannelFreed(handle, ended);
  return true;
}

bool Engine::StopStream(DWORD handle) {
  auto stream = Find(handle);
  if (!stream) return false;
  if (stream->IsAutoFree()) return FreeStream(handle);
  stream->StopByCaller(StreamState::Stopped);
  return true;
}

void Engine::StartPlaying(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(m_mutex);
  stream->SetState(StreamState::Playing);
  m_wake.notify_all();
}

uint64_t Engine::QueuedBytes() const {
  const uint64_t frames = m_delayFrames;
  if (frames == 0) return 0;
  const auto now = Clock::now().time_since_epoch();
  const auto elapsed = std::chrono::nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - m_delayStamp);
  const auto played =
      static_cast<uint64_t>(std::chrono::duration<double>(elapsed).count() * kSampleRate);
  return played >= frames ? 0 : (frames - played) * kFrameBytes;
}

void Engine::RecordDelay(size_t frames) {
  m_delayStamp =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  m_delayFrames = frames;
}

HSYNC Engine::NextSyncHandle() {
  HSYNC sync = m_nextSync++;
  return sync == 0 ? m_nextSync++ : sync;
}

void Engine::StreamEnded(const std::shared_ptr<Stream>& stream) {
  EventThread::Get().PostSyncs(stream, stream->TakeSyncs(BASS_SYNC_END));
  // A decoding stream is freed by its next BASS_ChannelGetData instead, so that its position
  // can still be read after the last block.
  if (stream->IsAutoFree() && !stream->IsDecode()) FreeAfterEvents(stream);
}

void Engine::FreeAfterEvents(const std::shared_ptr<Stream>& stream) {
  EventThread::Get().Post([this, stream] { RemoveFinished(stream); });
}

// Runs on the event thread: frees an auto-free stream that ended or failed, unless the caller
// has already freed it or played it again.
void Engine::RemoveFinished(const std::shared_ptr<Stream>& stream) {
  bool ended = false;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_streams.find(stream->Handle());
    if (it == m_streams.end() || it->second != stream) return;
    const StreamState state = stream->State();
    if (state == StreamState::Playing || state == StreamState::Paused) return;
    ended = state == StreamState::Ended;
    m_streams.erase(it);
  }
  stream->SetState(StreamState::Freed);
  EncodersChannelFreed(stream->Handle(), ended);
}

}  // namespace qm::engine
