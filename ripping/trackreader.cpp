/*
 * Pulls PCM from a BASS stream block by block until the stream ends, a read fails, the sink
 * refuses or a stop is requested.
 */
#include "trackreader.h"

#include "enginehandles.h"
#include "ripproof.h"

namespace qm::ripping {

DWORD ReadNextBlock(HSTREAM stream, void* buffer, DWORD bytes, bool* ended) {
  *ended = BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
  if (*ended) return 0;
  const DWORD got = BASS_ChannelGetData(stream, buffer, bytes);
  if (got == 0) *ended = BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
  return got;
}

ReadOutcome ReadTrack(RipContext& ctx, HSTREAM stream, char* buffer, DWORD bytes,
                      const PcmSink& sink) {
  for (;;) {
    bool ended = false;
    const DWORD got = ReadNextBlock(stream, buffer, bytes, &ended);
    // This test must precede the use of `got` as a length: the failure value is a DWORD too and
    // would pass `got > 0`.
    if (got == kReadFailed) return {TrackReadEnd::ReadFailed, BASS_ErrorGetCode()};
    if (ended) return {TrackReadEnd::Complete, 0};
    if (got > 0) {
      ObservePcm(ctx, buffer, got);
      if (!sink(buffer, got)) return {TrackReadEnd::SinkFailed, 0};
    }
    ctx.ProcessEvents();
    if (ctx.State().StopRequested) return {TrackReadEnd::Stopped, 0};
  }
}

}  // namespace qm::ripping
