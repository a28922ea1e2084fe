// Internal links between the parts of the engine.
#pragma once

#include "bass.h"

namespace qm::engine {

// Sets the calling thread's error code; every exported function sets it before returning.
void SetError(int code);

// Returns `value` after setting the error code: `return Fail(BASS_ERROR_HANDLE, FALSE);`.
template <typename T>
T Fail(int code, T value) {
  SetError(code);
  return value;
}

// --- Links from the channel code to the encoder code -----------------------------------------

// Called by BASS_ChannelGetData, on the caller's thread, with every block it returns, before it
// returns it. Implemented by the encoder code.
void EncodersFeed(DWORD channel, const void* data, DWORD bytes);
// Called by BASS_ChannelGetData before it reads: false while an encoder of the channel has not
// yet taken the blocks fed to it, and the channel must not be read further. Waits briefly.
bool EncodersReady(DWORD channel);
// Called when a channel is freed (by BASS_StreamFree, a stop of an auto-free stream, or
// BASS_Free); its encoders are stopped. `complete`: the channel had delivered all its data, so
// the encoders get the time to write their files; otherwise they were cut short. Implemented by
// the encoder code.
void EncodersChannelFreed(DWORD channel, bool complete);

// --- Links from the encoder code to the channel code -----------------------------------------

// The format of a live channel; false when the handle is 0 or stale. Implemented by the
// channel code.
bool ChannelFormat(DWORD channel, BASS_CHANNELINFO* info);
// Whether a channel has delivered all its data (or is gone); a dummy stream always has.
bool ChannelEnded(DWORD channel);

}  // namespace qm::engine
