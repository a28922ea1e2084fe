// The exported stream and channel functions.
#include <algorithm>

#include "engine.h"
#include "enginecore.h"
#include "events.h"

using namespace qm::engine;

namespace qm::engine {

// Sets no error code itself; callers turn false into one. On failure info is left untouched.
bool ChannelFormat(DWORD channel, BASS_CHANNELINFO* info) {
  auto stream = Engine::Get().Find(channel);
  if (!stream || !info) return false;
  info->freq = kSampleRate;
  info->chans = 2;
  info->flags = stream->Flags();
  info->ctype = BASS_CTYPE_STREAM_CD;
  return true;
}

// A handle that Find does not know counts as ended too.
bool ChannelEnded(DWORD channel) {
  auto stream = Engine::Get().Find(channel);
  // A dummy stream has no data of its own: what its encoders were written is all there is.
  return !stream || stream->State() == StreamState::Ended || stream->Length() == 0;
}

}  // namespace qm::engine

namespace {

// Markers for "leave this one as it is". Each lies outside its attribute's valid range, which is
// why pan needs -101: -1 is a real pan position.
constexpr int kKeepFrequency = -1;
constexpr int kKeepVolume = -1;
constexpr int kKeepPan = -101;

// The live stream of a handle, or null with BASS_ERROR_HANDLE set.
std::shared_ptr<Stream> Lookup(DWORD handle) {
  auto stream = Engine::Get().Find(handle);
  SetError(stream ? BASS_OK : BASS_ERROR_HANDLE);
  return stream;
}

// The only rates accepted are the marker, 0 and kSampleRate itself, so no call can ask for a
// different playback rate.
bool ValidAttributes(int freq, int volume, int pan) {
  const bool freqOk = freq == kKeepFrequency || freq == 0 || freq == static_cast<int>(kSampleRate);
  const bool volumeOk = volume == kKeepVolume || (volume >= 0 && volume <= 100);
  const bool panOk = pan == kKeepPan || (pan >= -100 && pan <= 100);
  return freqOk && volumeOk && panOk;
}

// The decoding-only rule shared by the playback functions.
std::shared_ptr<Stream> LookupPlayable(DWORD handle) {
  // Lookup has already set the error code; it is replaced only when the stream exists but is a
  // decoding one.
  auto stream = Lookup(handle);
  if (stream && stream->IsDecode()) {
    SetError(BASS_ERROR_DECODE);
    return nullptr;
  }
  return stream;
}

}  // namespace

extern "C" {

BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD) {
  auto stream = LookupPlayable(handle);
  if (!stream) return FALSE;
  // The rewind comes before StartPlaying so that playback begins at the first byte. Without flush
  // the stream goes on from its current position.
  if (flush) stream->Seek(0);
  Engine::Get().StartPlaying(stream);
  return TRUE;
}

BOOL BASS_StreamFree(HSTREAM handle) {
  return Engine::Get().FreeStream(handle) ? Fail(BASS_OK, TRUE) : Fail(BASS_ERROR_HANDLE, FALSE);
}

QWORD BASS_StreamGetLength(HSTREAM handle) {
  auto stream = Lookup(handle);
  // A failed lookup gives all bits set, since 0 is a real length, that of a dummy stream.
  return stream ? stream->Length() : static_cast<QWORD>(-1);
}

BOOL BASS_ChannelStop(DWORD handle) {
  return Engine::Get().StopStream(handle) ? Fail(BASS_OK, TRUE) : Fail(BASS_ERROR_HANDLE, FALSE);
}

BOOL BASS_ChannelPause(DWORD handle) {
  auto stream = LookupPlayable(handle);
  if (!stream) return FALSE;
  // Requests the change from Playing to Paused directly. Only when that is refused is the state
  // read, to tell a stream that is already paused from one that is not playing.
  if (stream->Transition(StreamState::Playing, StreamState::Paused)) return TRUE;
  return Fail(stream->State() == StreamState::Paused ? BASS_ERROR_ALREADY : BASS_ERROR_NOPLAY,
              FALSE);
}

BOOL BASS_ChannelResume(DWORD handle) {
  auto stream = LookupPlayable(handle);
  if (!stream) return FALSE;
  // Stopped and ended streams are refused here; they have to go through BASS_StreamPlay. A paused
  // one restarts without a seek, so it keeps its position.
  if (stream->State() != StreamState::Paused) return Fail(BASS_ERROR_NOPAUSE, FALSE);
  Engine::Get().StartPlaying(stream);
  return TRUE;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  auto stream = Lookup(handle);
  if (!stream) return BASS_ACTIVE_STOPPED;
  // Ended has no value of its own and is reported as stopped. An unknown handle gives the same
  // result, told apart only by the error code.
  switch (stream->State()) {
    case StreamState::Playing: return BASS_ACTIVE_PLAYING;
    case StreamState::Paused: return BASS_ACTIVE_PAUSED;
    default: return BASS_ACTIVE_STOPPED;
  }
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  auto stream = Lookup(handle);
  if (!stream) return FALSE;
  if (!ValidAttributes(freq, volume, pan)) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  // The frequency is checked but not passed on. A marker may still reach SetAttributes when just
  // one value changes: volume 50 with pan -101 passes both on.
  if (volume != kKeepVolume || pan != kKeepPan) stream->SetAttributes(volume, pan);
  return TRUE;
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan) {
  auto stream = Lookup(handle);
  if (!stream) return FALSE;
  int v = 0;
  int p = 0;
  stream->GetAttributes(&v, &p);
  if (freq) *freq = kSampleRate;
  if (volume) *volume = static_cast<DWORD>(v);
  if (pan) *pan = p;
  return TRUE;
}

BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD time) {
  auto stream = Lookup(handle);
  if (!stream) return FALSE;
  if (!ValidAttributes(freq, volume, pan)) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  const std::chrono::milliseconds duration(time);
  // The slide must start first, because its serial is what WatchSlide is given to identify it. The
  // deadline is the current time plus the same duration.
  const uint64_t serial = stream->StartSlide(volume, pan, duration);
  EventThread::Get().WatchSlide(stream, serial, Clock::now() + duration);
  return TRUE;
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  // Checked first, so that a false from ChannelFormat can only mean an unknown handle.
  if (!info) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  return ChannelFormat(handle, info) ? Fail(BASS_OK, TRUE) : Fail(BASS_ERROR_HANDLE, FALSE);
}

QWORD BASS_ChannelGetPosition(DWORD handle) {
  auto stream = Lookup(handle);
  if (!stream) return static_cast<QWORD>(-1);
  return stream->HeardPosition(Engine::Get().QueuedBytes());
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos) {
  auto stream = Lookup(handle);
  if (!stream) return FALSE;
  // A position equal to the length is accepted, which puts the stream at its end; on a dummy
  // stream of length 0, only 0 passes.
  if (pos > stream->Length()) return Fail(BASS_ERROR_POSITION, FALSE);
  stream->Seek(pos);
  return TRUE;
}

DWORD BASS_ChannelGetLevel(DWORD handle) {
  auto stream = Lookup(handle);
  if (!stream) return static_cast<DWORD>(-1);
  if (stream->IsDecode()) return Fail(BASS_ERROR_DECODE, static_cast<DWORD>(-1));
  if (stream->State() != StreamState::Playing)
    return Fail(BASS_ERROR_NOPLAY, static_cast<DWORD>(-1));
  // Uses the same heard position that BASS_ChannelGetPosition reports, so level and position
  // agree.
  return stream->LevelAt(stream->HeardPosition(Engine::Get().QueuedBytes()));
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  // The handle is only checked for existence; the conversion uses one byte rate for all streams.
  // Dividing as double keeps large positions precise until the final cast to float.
  if (!Lookup(handle)) return -1.0f;
  return static_cast<float>(static_cast<double>(pos) / kBytesPerSecond);
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD, SYNCPROC* proc, DWORD user) {
  auto stream = Lookup(handle);
  if (!stream) return 0;
  // The one-time flag is masked off just for the type check; AddSync receives the full type with
  // the flag still in it. The QWORD parameter is ignored.
  const DWORD kind = type & ~BASS_SYNC_ONETIME;
  if (!proc || (kind != BASS_SYNC_END && kind != BASS_SYNC_SLIDE && kind != BASS_SYNC_CD_ERROR)) {
    return Fail(BASS_ERROR_ILLTYPE, HSYNC{0});
  }
  const HSYNC sync = Engine::Get().NextSyncHandle();
  stream->AddSync(sync, type, proc, user);
  return sync;
}

}  // extern "C"
