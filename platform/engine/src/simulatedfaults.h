// The faults a simulated drive injects into its audio reads, below libcdio-paranoia: where a
// real drive's read command would return wrong bytes, late bytes, nothing, or take its time.
#pragma once

#include <cdio/paranoia/cdda.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "discreader.h"

namespace qm::engine {

struct SimulatedFaults {
  double random = 0;         // the fraction of reads that get one byte flipped
  uint32_t jitter = 0;       // every Nth read of an opening starts a few samples late (0: none)
  std::set<int32_t> flaky;   // sectors whose first read gives wrong bytes, later ones right
  std::set<int32_t> sticky;  // sectors that always read as the same wrong bytes
  std::set<int32_t> dead;    // sectors that never read
  int offset = 0;            // the drive's read offset in samples: what it returns is shifted
  uint32_t slowMs = 0;       // each read takes this long
};

struct SimulatedDriveSpec {
  std::string image;
  SimulatedFaults faults;
};

// Parses "IMAGE[;FAULT]...", each FAULT one of random=P, jitter=N, flaky=LBA, sticky=LBA,
// dead=LBA, offset=N, slow=MS (flaky, sticky and dead may be given more than once). False with
// a reason when a part is not one of these.
bool ParseSimulatedDrive(const std::string& text, SimulatedDriveSpec* spec, std::string* why);

// A simulated disc's faults and what they remember across readers (which flaky sectors were
// read once). The random choices come from a fixed seed, so a run can be repeated.
class FaultyDisc {
 public:
  explicit FaultyDisc(SimulatedFaults faults);
  const SimulatedFaults& Faults() const { return m_faults; }
  // The speed the drive was last asked for (-1: its fastest), 0 when it never was.
  int SpeedAsked();
  // The sectors of the last read the drive was asked for: first and count.
  std::pair<int32_t, int32_t> LastRead();

 private:
  friend class FaultyReads;
  const SimulatedFaults m_faults;
  std::mutex m_mutex;  // the fields below
  std::mt19937 m_random;
  std::set<int32_t> m_flakyRead;
  int m_speed = 0;
  std::pair<int32_t, int32_t> m_lastRead{0, 0};
};

// Replaces the paranoia drive's read function with one that injects the disc's faults, until the
// hook goes.
std::unique_ptr<ReadHook> InstallFaults(cdrom_drive_t* drive, std::shared_ptr<FaultyDisc> disc);

}  // namespace qm::engine
