/*
 * Plays a disc image as a drive, with faults added to its reads. The constructor parses the spec
 * and opens the image once as a trial; on failure it keeps the reason and leaves m_disc null,
 * which holds IsReady at false whatever the tray does. OpenDisc and ReadHooks supply the image
 * handle and the fault hooks, and the tray is two flags under m_mutex.
 */
#include "simulateddrive.h"

#include <cctype>

namespace qm::engine {
namespace {

// Reports itself as a 48x drive that reads CD-DA accurately.
BASS_CD_INFO SimulatedInfo() {
  BASS_CD_INFO info{};
  info.rwflags = BASS_CD_RWFLAG_READCDR | BASS_CD_RWFLAG_READCDRW | BASS_CD_RWFLAG_READCDDA |
                 BASS_CD_RWFLAG_READCDDASA;
  info.canopen = 1;
  info.canlock = 1;
  info.maxspeed = 48 * 176;
  info.cache = 2048;
  info.cdtext = 1;
  return info;
}

// Only the image name is lowered before comparing, so each tail must be given in lower case:
// "DISC.TOC" selects cdrdao. A name with neither ending, such as "disc.cue", goes to the BIN/CUE
// driver.
driver_id_t DriverFor(const std::string& image) {
  const auto ends = [&](const char* tail) {
    const std::string t(tail);
    if (image.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(image[image.size() - t.size() + i])) != t[i])
        return false;
    return true;
  };
  if (ends(".toc")) return DRIVER_CDRDAO;
  if (ends(".nrg")) return DRIVER_NRG;
  return DRIVER_BINCUE;
}

}  // namespace

SimulatedDrive::SimulatedDrive(const std::string& spec)
    : PhysicalDrive(kSimulatedDriveName, "QUILLMRE SIMULATED", SimulatedInfo()) {
  std::string why;
  if (!ParseSimulatedDrive(spec, &m_spec, &why)) {
    m_loadError = "QUILLMERE_SIMULATED_DRIVE: " + why;
    return;
  }
  m_disc = std::make_shared<FaultyDisc>(m_spec.faults);
  CdioMessages messages;
  if (!OpenDisc()) {
    m_loadError = m_spec.image + ": libcdio cannot read the image";
    if (!messages.First().empty()) m_loadError += " (" + messages.First() + ")";
    m_disc.reset();
  }
}

CdioPtr SimulatedDrive::OpenDisc() const {
  InstallCdioLogHandler();
  if (m_spec.image.empty()) return nullptr;
  return CdioPtr(cdio_open(m_spec.image.c_str(), DriverFor(m_spec.image)));
}

ReadHookFactory SimulatedDrive::ReadHooks() const {
  // The factory holds its own reference to the disc, so it does not depend on this drive's
  // lifetime, and its hooks share one memory of which flaky sectors were already read.
  std::shared_ptr<FaultyDisc> disc = m_disc;
  return [disc](cdrom_drive_t* drive) { return InstallFaults(drive, disc); };
}

bool SimulatedDrive::Door(DWORD action, int* error) {
  std::lock_guard lock(m_mutex);
  switch (action) {
    case BASS_CD_DOOR_OPEN:
      if (m_locked) {
        *error = BASS_ERROR_NOTAVAIL;
        return false;
      }
      m_open = true;
      // Runs with m_mutex held, so it must not call Door, IsOpen, IsLocked or IsReady, which would
      // deadlock.
      Release();
      return true;
    case BASS_CD_DOOR_CLOSE: m_open = false; return true;
    case BASS_CD_DOOR_LOCK: m_locked = true; return true;
    case BASS_CD_DOOR_UNLOCK: m_locked = false; return true;
    default: *error = BASS_ERROR_ILLPARAM; return false;
  }
}

bool SimulatedDrive::IsOpen() {
  std::lock_guard lock(m_mutex);
  return m_open;
}

bool SimulatedDrive::IsLocked() {
  std::lock_guard lock(m_mutex);
  return m_locked;
}

bool SimulatedDrive::IsReady() {
  std::lock_guard lock(m_mutex);
  return !m_open && m_disc;
}

std::vector<std::string> SimulatedDrive::SourceFiles() {
  if (m_spec.image.empty()) return {};
  return {m_spec.image};
}

}  // namespace qm::engine
