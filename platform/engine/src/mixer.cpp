// The output thread: mixes the playing streams into 16-bit stereo and writes it to the output.
#include <algorithm>
#include <cstdlib>

#include "engine.h"
#include "enginelog.h"
#include "events.h"
#include "mix.h"

namespace qm::engine {
namespace {

// 20 ms a block: small enough for a prompt pause, large enough to keep the thread idle.
constexpr size_t kMixFrames = kSampleRate / 50;

int16_t SampleAt(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

void AddScaled(std::vector<int32_t>& mix, const uint8_t* pcm, size_t bytes, Gains gains) {
  const size_t frames = bytes / kFrameBytes;
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = pcm + i * kFrameBytes;
    mix[2 * i] += static_cast<int32_t>(SampleAt(frame) * gains.left);
    mix[2 * i + 1] += static_cast<int32_t>(SampleAt(frame + 2) * gains.right);
  }
}

void PeakLevels(const uint8_t* pcm, size_t bytes, Gains gains, uint32_t* left, uint32_t* right) {
  int32_t peakLeft = 0, peakRight = 0;
  for (size_t i = 0; i < bytes / kFrameBytes; ++i) {
    const uint8_t* frame = pcm + i * kFrameBytes;
    peakLeft = std::max(peakLeft, std::abs(static_cast<int32_t>(SampleAt(frame))));
    peakRight = std::max(peakRight, std::abs(static_cast<int32_t>(SampleAt(frame + 2))));
  }
  *left = std::min<uint32_t>(32768, static_cast<uint32_t>(peakLeft * gains.left + 0.5f));
  *right = std::min<uint32_t>(32768, static_cast<uint32_t>(peakRight * gains.right + 0.5f));
}

void ClipTo16(const std::vector<int32_t>& mix, std::vector<int16_t>& out) {
  for (size_t i = 0; i < mix.size(); ++i) {
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(mix[i], -32768, 32767));
  }
}

// Runs on the output thread.
void Engine::RunOutput(AudioOutput* output) {
  std::vector<int32_t> mix(kMixFrames * 2);
  std::vector<uint8_t> pcm(kMixFrames * kFrameBytes);
  std::vector<int16_t> out(kMixFrames * 2);
  bool warned = false;
  for (;;) {
    if (MixOnce(output, mix, pcm, out)) continue;
    {
      std::lock_guard lock(m_mutex);
      if (m_quit) return;
    }
    // The output has failed: keep time, so that streams still end, and say so once.
    if (!warned) EngineWarning("the audio output failed; playing silently");
    warned = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kMixFrames / kSampleRate));
  }
}

// Runs on the output thread. Waits until a stream plays; false when the engine is being freed.
bool Engine::WaitForWork(std::vector<std::shared_ptr<Stream>>& playing) {
  std::unique_lock lock(m_mutex);
  auto collect = [&] {
    playing.clear();
    for (auto& [handle, stream] : m_streams) {
      if (!stream->IsDecode() && stream->State() == StreamState::Playing) playing.push_back(stream);
    }
    return m_quit || m_flushRequested || !playing.empty();
  };
  m_wake.wait(lock, collect);
  return !m_quit;
}

// Runs on the output thread. Mixes and writes one block; false when it should stop or the
// output failed.
bool Engine::MixOnce(AudioOutput* output, std::vector<int32_t>& mix, std::vector<uint8_t>& pcm,
                     std::vector<int16_t>& out) {
  std::vector<std::shared_ptr<Stream>> playing;
  if (!WaitForWork(playing)) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_flushRequested) {
      m_flushRequested = false;
      output->Flush();
      RecordDelay(0);
      if (playing.empty()) return true;
    }
  }
  std::fill(mix.begin(), mix.end(), 0);
  std::vector<std::shared_ptr<Stream>> ended;
  std::vector<std::pair<std::shared_ptr<Stream>, int>> failed;
  const auto now = Clock::now();
  for (auto& stream : playing) {
    const PullResult got = stream->Pull(pcm.data(), pcm.size());
    const Gains gains = stream->CurrentGains(now);
    AddScaled(mix, pcm.data(), got.bytes, gains);
    if (got.bytes > 0) {
      uint32_t left = 0, right = 0;
      PeakLevels(pcm.data(), got.bytes, gains, &left, &right);
      stream->RecordLevel(stream->ReadPosition(), left, right);
    }
    if (got.ended) ended.push_back(stream);
    if (got.failed) failed.emplace_back(stream, got.error);
  }
  ClipTo16(mix, out);
  const bool written = output->Write(out.data(), kMixFrames);
  RecordDelay(written ? output->Delay() : 0);
  for (auto& stream : ended) StreamEnded(stream);
  for (auto& [stream, error] : failed) ReadFailed(stream, error);
  return written;
}

// Runs on the output thread: a read error stops the stream and fires its CD_ERROR syncs.
void Engine::ReadFailed(const std::shared_ptr<Stream>& stream, int error) {
  if (!stream->Transition(StreamState::Playing, StreamState::Stopped)) return;
  EventThread::Get().PostSyncs(stream,
                               stream->TakeSyncs(BASS_SYNC_CD_ERROR, static_cast<DWORD>(error)));
  if (stream->IsAutoFree()) FreeAfterEvents(stream);
}

}  // namespace qm::engine
