// Carries the engine's sync notifications from the engine's thread to the user-interface thread.
//
// The engine calls EndSyncProc and CDErrorSyncProc on its own thread. They only post the event,
// stamped with the stream's handle, as a queued call to the application object; on the UI
// thread the event goes to the live receiver whose current stream it belongs to, in the order
// the events came. An event for a stream that is no longer any receiver's current one is
// dropped.
#pragma once

#include "bass.h"

namespace qm::playback {

struct SyncEvent {
  enum class Kind { End, CdError };
  Kind kind = Kind::End;
  DWORD channel = 0;
  DWORD user = 0;
};

class SyncReceiver {
 public:
  virtual ~SyncReceiver() = default;
  // The stream whose events this receiver takes.
  virtual DWORD CurrentStream() const = 0;
  virtual void OnSyncEvent(const SyncEvent& event) = 0;
};

// UI thread only. A receiver stays registered until it unregisters itself.
void RegisterSyncReceiver(SyncReceiver* receiver);
void UnregisterSyncReceiver(SyncReceiver* receiver);

// Hands an event over as a queued call; callable from any thread.
void PostSyncEvent(const SyncEvent& event);

// Sync procedures for BASS_ChannelSetSync. Run on an engine thread.
void EndSyncProc(HSYNC handle, DWORD channel, DWORD data, DWORD user);
void CDErrorSyncProc(HSYNC handle, DWORD channel, DWORD data, DWORD user);

}  // namespace qm::playback
