// BASS_ChannelGetData: reading a decoding stream on the caller's thread.
//
// At the end: the call that delivers the last byte returns it and the stream reports
// BASS_ACTIVE_STOPPED with its position at the length; the next call returns 0, and frees an
// auto-free stream. So a loop "while BASS_ChannelIsActive != 0: BASS_ChannelGetData" ends, and
// the position can be read after the last block.
#include "engine.h"
#include "enginecore.h"

using namespace qm::engine;

extern "C" DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  constexpr DWORD kFailed = static_cast<DWORD>(-1);
  Engine& engine = Engine::Get();
  auto stream = engine.Find(handle);
  if (!stream) return Fail(BASS_ERROR_HANDLE, kFailed);
  if (!stream->IsDecode()) return Fail(BASS_ERROR_NOTAVAIL, kFailed);
  if (!buffer && length > 0) return Fail(BASS_ERROR_ILLPARAM, kFailed);
  if (stream->State() == StreamState::Ended && stream->IsAutoFree()) engine.FreeStream(handle);
  if (stream->State() != StreamState::Playing || length == 0) return Fail(BASS_OK, DWORD{0});
  // An encoder still busy with earlier blocks: nothing is read, so the caller's loop goes on
  // (and can stop) instead of waiting for the encoder.
  if (!EncodersReady(handle)) return Fail(BASS_OK, DWORD{0});
  const PullResult got = stream->Pull(static_cast<uint8_t*>(buffer), length);
  if (got.failed) return Fail(got.error, kFailed);
  const auto bytes = static_cast<DWORD>(got.bytes);
  if (bytes > 0) EncodersFeed(handle, buffer, bytes);
  if (got.ended) engine.StreamEnded(stream);
  return Fail(BASS_OK, bytes);
}
