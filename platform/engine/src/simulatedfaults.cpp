#include "simulatedfaults.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "cddrive.h"

namespace qm::engine {
namespace {

constexpr int64_t kSampleBytes = 4;
constexpr uint32_t kSeed = 20270103;

template <typename T>
bool ParseNumber(const std::string& text, T* value) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && at == end;
}

bool ParseFault(const std::string& part, SimulatedFaults* faults, std::string* why) {
  const size_t eq = part.find('=');
  const std::string name = part.substr(0, eq);
  const std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
  int32_t sector = 0;
  bool ok = false;
  if (name == "random") {
    // from_chars for double is locale-free, as a variable's value must be read.
    ok = ParseNumber(value, &faults->random) && faults->random >= 0 && faults->random <= 1;
  } else if (name == "jitter") {
    ok = ParseNumber(value, &faults->jitter) && faults->jitter > 0;
  } else if (name == "offset") {
    ok = ParseNumber(value, &faults->offset) && faults->offset >= -BASS_CD_OFFSET_MAX &&
         faults->offset <= BASS_CD_OFFSET_MAX;
  } else if (name == "slow") {
    ok = ParseNumber(value, &faults->slowMs);
  } else if (name == "flaky" || name == "sticky" || name == "dead") {
    ok = ParseNumber(value, &sector) && sector >= 0;
    if (ok) {
      auto& set = name == "flaky"    ? faults->flaky
                  : name == "sticky" ? faults->sticky
                                     : faults->dead;
      set.insert(sector);
    }
  } else {
    *why = "unknown fault \"" + part + "\"";
    return false;
  }
  if (!ok) *why = "bad value in \"" + part + "\"";
  return ok;
}

}  // namespace

class FaultyReads;

namespace {

// Paranoia's read function takes no user data: each hook is found by its drive.
std::mutex g_hooksMutex;
std::map<cdrom_drive_t*, FaultyReads*> g_hooks;

using ReadAudio = long (*)(cdrom_drive_t*, void*, lsn_t, long);

}  // namespace

FaultyDisc::FaultyDisc(SimulatedFaults faults) : m_faults(std::move(faults)), m_random(kSeed) {}

std::pair<int32_t, int32_t> FaultyDisc::LastRead() {
  std::lock_guard lock(m_mutex);
  return m_lastRead;
}

int FaultyDisc::SpeedAsked() {
  std::lock_guard lock(m_mutex);
  return m_speed;
}

class FaultyReads : public ReadHook {
 public:
  FaultyReads(cdrom_drive_t* drive, std::shared_ptr<FaultyDisc> disc)
      : m_drive(drive),
        m_disc(std::move(disc)),
        m_faults(m_disc->m_faults),
        m_original(drive->read_audio) {
    const lsn_t end = cdio_get_track_lsn(drive->p_cdio, CDIO_CDROM_LEADOUT_TRACK);
    m_discEnd = end == CDIO_INVALID_LSN ? 0 : end;
    std::lock_guard lock(g_hooksMutex);
    g_hooks[drive] = this;
    drive->read_audio = &FaultyReads::Hooked;
    m_originalSpeed = drive->set_speed;
    drive->set_speed = &FaultyReads::SetSpeed;
  }

  ~FaultyReads() override {
    std::lock_guard lock(g_hooksMutex);
    m_drive->read_audio = m_original;
    m_drive->set_speed = m_originalSpeed;
    g_hooks.erase(m_drive);
  }

  // The simulated drive takes every speed it is asked for (-1: its fastest).
  static int SetSpeed(cdrom_drive_t* drive, int speed) {
    std::lock_guard lock(g_hooksMutex);
    const auto it = g_hooks.find(drive);
    if (it == g_hooks.end()) return -1;
    std::lock_guard discLock(it->second->m_disc->m_mutex);
    it->second->m_disc->m_speed = speed;
    return 0;
  }

  static long Hooked(cdrom_drive_t* drive, void* out, lsn_t begin, long sectors) {
    FaultyReads* hook = nullptr;
    {
      std::lock_guard lock(g_hooksMutex);
      const auto it = g_hooks.find(drive);
      if (it != g_hooks.end()) hook = it->second;
    }
    if (!hook) return -1;
    // Paranoia reads without a buffer to time the drive; the read happens all the same.
    std::vector<uint8_t> scratch(out ? 0 : size_t(std::max(0L, sectors)) * kSectorBytes);
    return hook->Read(out ? static_cast<uint8_t*>(out) : scratch.data(), begin, sectors);
  }

 private:
  long Read(uint8_t* out, lsn_t begin, long sectors) {
    if (m_faults.slowMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_faults.slowMs));
    std::lock_guard lock(m_disc->m_mutex);
    // Counted per opening of the drive: paranoia takes the first read it makes as its anchor,
    // so that one is never late.
    const uint64_t reads = ++m_reads;
    m_disc->m_lastRead = {begin, static_cast<int32_t>(sectors)};
    std::mt19937& random = m_disc->m_random;
    // The drive transfers the sectors before a dead one, and fails when that comes first.
    for (const int32_t dead : m_faults.dead)
      if (dead >= begin && dead < begin + sectors) sectors = dead - begin;
    if (sectors <= 0) return -1;
    if (!ReadShifted(out, begin, sectors, m_faults.offset)) return -1;
    // A late read: from a point inside it on, the drive lost its place by a few samples, as it
    // does when its stream of data breaks.
    if (m_faults.jitter && reads % m_faults.jitter == 0 && sectors > 1) {
      const int late = std::uniform_int_distribution<int>(1, 8)(random);
      const long from = sectors / 2;
      if (!ReadShifted(out + int64_t{from} * kSectorBytes, begin + from, sectors - from,
                       m_faults.offset + late))
        return -1;
    }
    for (int32_t s = begin; s < begin + sectors; ++s)
      if (m_faults.flaky.count(s) && m_disc->m_flakyRead.insert(s).second)
        Spoil(out + int64_t{s - begin} * kSectorBytes, static_cast<uint8_t>(reads));
    if (m_faults.random > 0 && std::bernoulli_distribution(m_faults.random)(random)) {
      const size_t at =
          std::uniform_int_distribution<size_t>(0, size_t(sectors) * kSectorBytes - 1)(random);
      out[at] ^= 0x10;
    }
    return sectors;
  }

  // The disc's bytes from begin * 2352 + shift samples, silence outside its sectors, with each
  // sticky sector as wrong as ever.
  bool ReadShifted(uint8_t* out, lsn_t begin, long sectors, int64_t shift) {
    const int64_t start = int64_t{begin} * kSectorBytes + shift * kSampleBytes;
    const int64_t bytes = int64_t{sectors} * kSectorBytes;
    const int64_t first = std::max<int64_t>(0, FloorDiv(start, kSectorBytes));
    const int64_t end = std::min<int64_t>(m_discEnd, FloorDiv(start + bytes - 1, kSectorBytes) + 1);
    std::memset(out, 0, static_cast<size_t>(bytes));
    if (first >= end) return true;
    std::vector<uint8_t> disc(static_cast<size_t>(end - first) * kSectorBytes);
    // The drive's own read takes a limited run of sectors at a time.
    for (int64_t at = first; at < end;) {
      const long got = m_original(m_drive, disc.data() + (at - first) * kSectorBytes,
                                  static_cast<lsn_t>(at), static_cast<long>(end - at));
      if (got <= 0) return false;
      at += got;
    }
    for (int64_t s = first; s < end; ++s)
      if (m_faults.sticky.count(static_cast<int32_t>(s)))
        Spoil(disc.data() + (s - first) * kSectorBytes, 0);
    const int64_t from = std::max(start, first * kSectorBytes);
    const int64_t to = std::min(start + bytes, end * kSectorBytes);
    if (from < to)
      std::memcpy(out + (from - start), disc.data() + (from - first * kSectorBytes),
                  static_cast<size_t>(to - from));
    return true;
  }

  // Wrong bytes over the middle of a sector; `salt` makes two spoilt reads differ.
  static void Spoil(uint8_t* sector, uint8_t salt) {
    for (uint32_t i = 1000; i < 1200; ++i) sector[i] ^= static_cast<uint8_t>(0xA5 ^ salt ^ i);
  }

  static int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  cdrom_drive_t* m_drive;
  std::shared_ptr<FaultyDisc> m_disc;
  const SimulatedFaults& m_faults;
  ReadAudio m_original;
  int (*m_originalSpeed)(cdrom_drive_t*, int);
  lsn_t m_discEnd = 0;
  uint64_t m_reads = 0;
};

bool ParseSimulatedDrive(const std::string& text, SimulatedDriveSpec* spec, std::string* why) {
  std::istringstream in(text);
  std::getline(in, spec->image, ';');
  if (spec->image.empty()) {
    *why = "no disc image";
    return false;
  }
  for (std::string part; std::getline(in, part, ';');)
    if (!part.empty() && !ParseFault(part, &spec->faults, why)) return false;
  return true;
}

std::unique_ptr<ReadHook> InstallFaults(cdrom_drive_t* drive, std::shared_ptr<FaultyDisc> disc) {
  return std::make_unique<FaultyReads>(drive, std::move(disc));
}

}  // namespace qm::engine
