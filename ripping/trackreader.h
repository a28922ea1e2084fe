// The read loop of the one-track-at-a-time rip. Every routine (WAV, WMA, the program's own
// encoders, the external encoders) reads its track the same way; only what it does with each
// block differs.
#pragma once

#include <functional>

#include "bass.h"
#include "ripcontext.h"

namespace qm::ripping {

// Why reading a track ended. `code` is the engine's error code of a failed read.
enum class TrackReadEnd { Complete, Stopped, ReadFailed, SinkFailed };
struct ReadOutcome {
  TrackReadEnd end = TrackReadEnd::Complete;
  int code = 0;
};

// Takes one block of PCM; false ends the read (the sink keeps its own reason).
using PcmSink = std::function<bool(const char* data, DWORD bytes)>;

// One read of `stream`: the bytes read, or kReadFailed (the engine's error code says why). 0 bytes
// either at the stream's end (`ended` set) or when it has nothing to give yet, as while an
// encoder fed from it has not taken the blocks before (the engine waits a little first): the
// caller's loop then goes on, serving events and seeing a stop, and reads again.
DWORD ReadNextBlock(HSTREAM stream, void* buffer, DWORD bytes, bool* ended);

// Reads `stream` to its end in blocks of `bytes`, checksumming each block for the rip's proof
// before the sink gets it, and keeping the window alive between blocks. Ends early at a read
// failure, the sink's refusal, or the user's stop (which it leaves set for the caller).
ReadOutcome ReadTrack(RipContext& ctx, HSTREAM stream, char* buffer, DWORD bytes,
                      const PcmSink& sink);

}  // namespace qm::ripping
