#include "trackreader.h"

#include "enginehandles.h"
#include "ripproof.h"

namespace qm::ripping {

DWORD ReadNextBlock(HSTREAM stream, void* buffer, DWORD bytes) {
  // A decode stream may hand back nothing before its end; only the stopped state ends it.
  while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
    const DWORD got = BASS_ChannelGetData(stream, buffer, bytes);
    if (got != 0) return got;
  }
  return 0;
}

ReadOutcome ReadTrack(RipContext& ctx, HSTREAM stream, char* buffer, DWORD bytes,
                      const PcmSink& sink) {
  for (;;) {
    const DWORD got = ReadNextBlock(stream, buffer, bytes);
    if (got == kReadFailed) return {TrackReadEnd::ReadFailed, BASS_ErrorGetCode()};
    if (got == 0) return {TrackReadEnd::Complete, 0};
    ObservePcm(ctx, buffer, got);
    if (!sink(buffer, got)) return {TrackReadEnd::SinkFailed, 0};
    ctx.ProcessEvents();
    if (ctx.State().StopRequested) return {TrackReadEnd::Stopped, 0};
  }
}

}  // namespace qm::ripping
