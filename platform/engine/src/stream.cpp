/*
 * Delivers a track's bytes from a sector source and keeps the play state, position, volume slide,
 * syncs and peaks that go with them. Pull holds m_ioMutex throughout but m_mutex only before and
 * after reading, so state calls do not wait for the drive; m_ioMutex is taken first. Seek and
 * StopByCaller raise m_seekGeneration, by which Pull finds its block stale, and m_stopGeneration
 * is copied into each sync call.
 */
#include "stream.h"

#include <algorithm>
#include <cstring>

namespace qm::engine {
namespace {

// Sectors read at once: large reads keep ripping fast; 32 sectors are 75 KB, under 0.2 s.
constexpr uint32_t kChunkSectors = 32;

float Interpolate(float from, float to, double fraction) {
  return static_cast<float>(from + (to - from) * fraction);
}

}  // namespace

Stream::Stream(DWORD handle, DWORD flags, std::unique_ptr<SectorSource> source, uint32_t sectors)
    : m_handle(handle),
      m_flags(flags),
      m_length(static_cast<uint64_t>(sectors) * kSectorBytes),
      m_sectors(sectors),
      m_source(std::move(source)),
      m_state(IsDecode() ? StreamState::Playing : StreamState::Stopped) {}

PullResult Stream::Pull(uint8_t* out, size_t bytes) {
  std::lock_guard io(m_ioMutex);
  uint64_t position = 0;
  uint64_t generation = 0;
  {
    std::lock_guard lock(m_mutex);
    if (m_state != StreamState::Playing) return {};
    position = m_readPosition;
    generation = m_seekGeneration;
  }
  PullResult result;
  while (result.bytes < bytes && position < m_length) {
    if (position < m_bufferStart || position >= m_bufferStart + m_bufferBytes) {
      if (!Fill(position, &result.error)) {
        // An error after some bytes were copied is not reported yet: those bytes are delivered,
        // and the next Pull starts where the read failed and tries again.
        result.failed = result.bytes == 0;
        break;
      }
    }
    const size_t offset = static_cast<size_t>(position - m_bufferStart);
    const size_t n = std::min(bytes - result.bytes, m_bufferBytes - offset);
    std::memcpy(out + result.bytes, m_buffer.data() + offset, n);
    result.bytes += n;
    position += n;
  }
  std::lock_guard lock(m_mutex);
  // A seek, pause, stop or free while reading makes this block stale.
  if (m_seekGeneration != generation || m_state != StreamState::Playing) return {};
  if (result.failed) return result;
  result.error = BASS_OK;
  m_readPosition = position;
  if (position >= m_length) {
    result.ended = true;
    m_state = StreamState::Ended;
  }
  return result;
}

bool Stream::Fill(uint64_t position, int* error) {
  // Rounds down to a whole sector: position 5000 gives sector 2, the buffer then starts at byte
  // 4704, and Pull copies from offset 296.
  const auto first = static_cast<uint32_t>(position / kSectorBytes);
  const uint32_t count = std::min(kChunkSectors, m_sectors - first);
  m_buffer.resize(static_cast<size_t>(kChunkSectors) * kSectorBytes);
  // Emptied before the read, which may overwrite part of the buffer and then fail; the old range
  // would otherwise still match in Pull.
  m_bufferBytes = 0;
  int code = BASS_OK;
  const int got = m_source->Read(first, count, m_buffer.data(), &code);
  if (got <= 0) {
    // A source that ends before its table of contents says is a read error too.
    *error = got < 0 && code != BASS_OK ? code : BASS_ERROR_UNKNOWN;
    return false;
  }
  m_bufferStart = static_cast<uint64_t>(first) * kSectorBytes;
  m_bufferBytes =
      static_cast<size_t>(std::min<uint32_t>(static_cast<uint32_t>(got), count)) * kSectorBytes;
  return true;
}

StreamState Stream::State() const {
  std::lock_guard lock(m_mutex);
  return m_state;
}

void Stream::SetState(StreamState state) {
  std::lock_guard lock(m_mutex);
  // Only entry into Playing moves the base; repeating Playing would raise it to the read position,
  // ahead of what is heard.
  if (state == StreamState::Playing && m_state != StreamState::Playing) {
    m_playBase = m_readPosition;
  }
  m_state = state;
}

bool Stream::Transition(StreamState from, StreamState to) {
  std::lock_guard lock(m_mutex);
  if (m_state != from) return false;
  m_state = to;
  return true;
}

void Stream::Seek(uint64_t position) {
  std::lock_guard lock(m_mutex);
  // Rounding down keeps left and right samples paired: 1003 becomes 1000. The buffer needs no
  // reset, as Pull checks its range.
  m_readPosition = std::min(position - position % kFrameBytes, m_length);
  m_playBase = m_readPosition;
  ++m_seekGeneration;
  if (m_state == StreamState::Ended)
    m_state = IsDecode() ? StreamState::Playing : StreamState::Stopped;
}

uint64_t Stream::ReadPosition() const {
  std::lock_guard lock(m_mutex);
  return m_readPosition;
}

uint64_t Stream::HeardPosition(uint64_t queuedBytes) const {
  std::lock_guard lock(m_mutex);
  if (m_state != StreamState::Playing || IsDecode()) return m_readPosition;
  // With 100000 read and 30000 queued, 70000 is heard; had playing started at 90000, the result is
  // 90000. The test keeps the unsigned difference from wrapping.
  const uint64_t heard = m_readPosition > queuedBytes ? m_readPosition - queuedBytes : 0;
  return std::max(heard, m_playBase);
}

void Stream::StopByCaller(StreamState state) {
  std::lock_guard lock(m_mutex);
  m_state = state;
  ++m_stopGeneration;
  // Needed besides the state: a stop followed by a quick restart would look like unbroken playing
  // to a Pull still reading.
  ++m_seekGeneration;
  m_slide.active = false;
  if (state == StreamState::Freed) m_syncs.clear();
}

void Stream::RecordLevel(uint64_t end, uint32_t left, uint32_t right) {
  std::lock_guard lock(m_mutex);
  // A block starts where the last one ended: ends 4000 and 8000 give 4000 to 8000. An end below
  // the last means a move back, and the range then starts at 0.
  const uint64_t start = m_levels.empty() || m_levels.back().end > end ? 0 : m_levels.back().end;
  if (m_levels.size() >= kLevelHistory) m_levels.erase(m_levels.begin());
  m_levels.push_back({start, end, left, right});
}

DWORD Stream::LevelAt(uint64_t position) const {
  std::lock_guard lock(m_mutex);
  // Newest first, because ranges can overlap after a move back.
  for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
    if (position >= it->start && position < it->end)
      return static_cast<DWORD>(it->left | (it->right << 16));
  }
  return 0;
}

uint64_t Stream::StopGeneration() const {
  std::lock_guard lock(m_mutex);
  return m_stopGeneration;
}

// Needs m_mutex. While a slide is active, m_volume and m_pan keep its starting values and the
// present ones are computed: from 100 to 0 over 2000 ms, 500 ms gives 75. Past its end the target
// holds until CompleteSlide.
void Stream::PresentValues(Clock::time_point now, float* volume, float* pan) const {
  *volume = m_volume;
  *pan = m_pan;
  if (!m_slide.active) return;
  const double total = std::chrono::duration<double>(m_slide.duration).count();
  const double done = std::chrono::duration<double>(now - m_slide.start).count();
  const double fraction = total <= 0 ? 1.0 : std::clamp(done / total, 0.0, 1.0);
  *volume = Interpolate(m_slide.fromVolume, m_slide.toVolume, fraction);
  *pan = Interpolate(m_slide.fromPan, m_slide.toPan, fraction);
}

void Stream::GetAttributes(int* volume, int* pan) const {
  std::lock_guard lock(m_mutex);
  float v = 0;
  float p = 0;
  PresentValues(Clock::now(), &v, &p);
  *volume = static_cast<int>(v + 0.5f);
  *pan = static_cast<int>(p < 0 ? p - 0.5f : p + 0.5f);
}

void Stream::SetAttributes(int volume, int pan) {
  std::lock_guard lock(m_mutex);
  // Setting a value by hand ends a slide where it stands, without its sync.
  PresentValues(Clock::now(), &m_volume, &m_pan);
  // Cleared only after PresentValues has used the slide, or the values would fall back to where it
  // began.
  m_slide.active = false;
  // A negative volume or a pan below -100 leaves that value as it is.
  if (volume >= 0) m_volume = static_cast<float>(volume);
  if (pan >= -100) m_pan = static_cast<float>(pan);
}

uint64_t Stream::StartSlide(int volume, int pan, std::chrono::milliseconds duration) {
  std::lock_guard lock(m_mutex);
  const auto now = Clock::now();
  float v = 0;
  float p = 0;
  PresentValues(now, &v, &p);
  m_volume = v;
  m_pan = p;
  m_slide.active = true;
  m_slide.serial = m_nextSlideSerial++;
  m_slide.fromVolume = v;
  m_slide.fromPan = p;
  m_slide.toVolume = volume >= 0 ? static_cast<float>(volume) : v;
  m_slide.toPan = pan >= -100 ? static_cast<float>(pan) : p;
  m_slide.start = now;
  m_slide.duration = duration;
  return m_slide.serial;
}

bool Stream::CompleteSlide(uint64_t serial, Clock::time_point now) {
  std::lock_guard lock(m_mutex);
  if (!m_slide.active || m_slide.serial != serial) return false;
  if (now < m_slide.start + m_slide.duration) return false;
  m_volume = m_slide.toVolume;
  m_pan = m_slide.toPan;
  m_slide.active = false;
  return true;
}

Gains Stream::CurrentGains(Clock::time_point now) const {
  std::lock_guard lock(m_mutex);
  float volume = 0;
  float pan = 0;
  PresentValues(now, &volume, &pan);
  Gains gains;
  // Pan only lowers the opposite side: volume 80 with pan 50 gives left 0.4 and right 0.8.
  gains.left = gains.right = volume / 100.0f;
  if (pan > 0) gains.left *= (100.0f - pan) / 100.0f;
  if (pan < 0) gains.right *= (100.0f + pan) / 100.0f;
  return gains;
}

void Stream::AddSync(HSYNC sync, DWORD type, SYNCPROC* proc, DWORD user) {
  std::lock_guard lock(m_mutex);
  const bool oneTime = (type & BASS_SYNC_ONETIME) != 0;
  m_syncs.push_back({sync, type & ~BASS_SYNC_ONETIME, proc, user, oneTime});
}

// The calls are returned rather than made, since a procedure run under m_mutex would deadlock on
// calling back into this stream. One-time syncs go under the same lock, so two events cannot both
// take one.
std::vector<SyncCall> Stream::TakeSyncs(DWORD type, DWORD data) {
  std::lock_guard lock(m_mutex);
  std::vector<SyncCall> calls;
  for (const Sync& s : m_syncs) {
    if (s.type == type)
      calls.push_back({s.proc, s.handle, m_handle, data, s.user, m_stopGeneration});
  }
  std::erase_if(m_syncs, [type](const Sync& s) { return s.type == type && s.oneTime; });
  return calls;
}

std::vector<ReadIssue> Stream::SourceIssues() {
  std::lock_guard lock(m_ioMutex);
  return m_source->Issues();
}

}  // namespace qm::engine
