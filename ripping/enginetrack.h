// The session's engine track index of the audio hidden before track 1 (number 0), and the
// engine's track argument for an index.
#pragma once

#include <cstdint>

#include "bass.h"

namespace qm::ripping {

inline constexpr int32_t kHiddenTrackIndex = -1;
inline const char kHiddenTrackTitle[] = "Hidden Track";

inline DWORD EngineTrack(int32_t index) {
  return index == kHiddenTrackIndex ? BASS_CD_TRACK_HIDDEN : static_cast<DWORD>(index);
}

}  // namespace qm::ripping
