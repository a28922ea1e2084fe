// MusicBrainz allows a client one request per second; every lookup in the process shares this.
#pragma once

namespace qm::lookup {

constexpr int kMusicBrainzIntervalMs = 1000;

// Reserves the next free request slot and returns the milliseconds to wait for it (0: now).
// Thread-safe.
int ReserveMusicBrainzSlot();

}  // namespace qm::lookup
