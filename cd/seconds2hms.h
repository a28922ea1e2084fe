// Durations and positions as the track list and the time label show them.
#pragma once

#include <QString>
#include <cstdint>

namespace qm::cd {

// CD audio: 44,100 frames a second, 4 bytes a frame.
constexpr int64_t kCdBytesPerSecond = 176400;

// "mm:ss", or "hh:mm:ss" from one hour on; each field keeps only its last two digits, so
// 100 hours show as 00:00:00.
QString Seconds2HMS(int32_t lngSeconds);

// A track length in bytes as whole seconds, a half second going to the even neighbour.
int32_t TrackLengthSeconds(int64_t lengthBytes);

}  // namespace qm::cd
