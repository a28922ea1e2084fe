/*
 * Spaces requests out by handing each caller a start time from one shared clock value.
 */
#include "throttle.h"

#include <chrono>
#include <mutex>

namespace qm::lookup {

int ReserveMusicBrainzSlot() {
  using Clock = std::chrono::steady_clock;
  static std::mutex mutex;
  static Clock::time_point next{};
  const std::lock_guard lock(mutex);
  const Clock::time_point now = Clock::now();
  const Clock::time_point slot = next > now ? next : now;
  // Counted from the slot, not from now: three calls at one instant get 0, 1100 and 2200.
  next = slot + std::chrono::milliseconds(kMusicBrainzIntervalMs);
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slot - now).count());
}

}  // namespace qm::lookup
