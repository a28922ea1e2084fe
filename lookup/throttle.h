// MusicBrainz allows a client one request per second; every lookup in the process shares this.
#pragma once

namespace qm::lookup {

// The requests leave a little more than a second apart: a request may spend longer on its way
// out than the one after it, and the server counts the gaps as they arrive.
constexpr int kMusicBrainzIntervalMs = 1100;

// Reserves the next free request slot and returns the milliseconds to wait for it (0: now).
// Thread-safe.
int ReserveMusicBrainzSlot();

}  // namespace qm::lookup
