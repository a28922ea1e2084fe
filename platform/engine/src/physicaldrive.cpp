/*
 * Serves a Linux CD drive by two routes: short-lived handles, opened per request, for the TOC,
 * CD-TEXT, catalog, ISRC, status and lock, and one shared DiscReader for audio. OpenTrack reads
 * the TOC, picks the audio entry, gets the shared reader and wraps it in a source for that track.
 * Streams or Hold keep the reader alive; once they let go, the next use opens a new one.
 * m_readerMutex guards the reader pointers, read mode and speed state. Reader() and Release() lock
 * it themselves, so a caller must not already hold it.
 */
#include "physicaldrive.h"

// linux/cdrom.h defines CDSL_CURRENT as INT_MAX without including <climits>.
#include <cdio/mmc_ll_cmds.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>

#include "cdiodisc.h"
#include "drivecaps.h"
#include "paranoiasource.h"

namespace qm::engine {
namespace {

// The gap between the sessions of a CD-Extra disc: lead-out, lead-in and pregap.
constexpr lsn_t kSessionGapSectors = 11400;

// A descriptor for ioctls, opened without waiting for a disc; closed on scope exit.
class DeviceFd {
 public:
  explicit DeviceFd(const std::string& device)
      : m_fd(::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~DeviceFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  DeviceFd(const DeviceFd&) = delete;
  DeviceFd& operator=(const DeviceFd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Strips spaces at both ends. For an all-blank string find_last_not_of gives npos, and npos + 1
// wraps to 0, so the first erase empties it.
std::string Trimmed(const char* text) {
  std::string s(text);
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

CdioPtr OpenDevice(const std::string& device) {
  InstallCdioLogHandler();
  return CdioPtr(cdio_open(device.c_str(), DRIVER_LINUX));
}

// The last audio track of a CD-Extra disc ends before the gap to the data session.
void TrimSessionGap(CdIo_t* cdio, std::vector<TrackEntry>& tracks) {
  lsn_t lastSession = 0;
  // A last session that starts at 0 means a single-session disc, with no gap to cut.
  if (cdio_get_last_session(cdio, &lastSession) != DRIVER_OP_SUCCESS || lastSession <= 0) return;
  for (size_t i = 0; i + 1 < tracks.size(); ++i) {
    TrackEntry& t = tracks[i];
    const lsn_t end = t.firstLsn + static_cast<lsn_t>(t.sectors);
    // Example: an audio track at 200000 with 50000 sectors ends at 250000. If the data session
    // starts there, the track is cut to 250000 - 11400 - 200000 = 38600 sectors. A track that
    // already ends before the gap keeps its length through the min.
    if (t.audio && !tracks[i + 1].audio && tracks[i + 1].firstLsn >= lastSession &&
        end - kSessionGapSectors > t.firstLsn)
      t.sectors =
          static_cast<uint32_t>(std::min(end, lastSession - kSessionGapSectors) - t.firstLsn);
  }
}

}  // namespace

std::vector<std::string> PhysicalDeviceNames() {
  InstallCdioLogHandler();
  std::vector<std::string> names;
  char** devices = cdio_get_devices(DRIVER_LINUX);
  for (char** d = devices; d && *d; ++d) names.emplace_back(*d);
  if (devices) cdio_free_device_list(devices);
  return names;
}

PhysicalDrive::PhysicalDrive(std::string device)
    : m_device(std::move(device)), m_description("CD drive") {
  ReadCapabilities();
}

PhysicalDrive::PhysicalDrive(std::string name, std::string description, const BASS_CD_INFO& info)
    : m_device(std::move(name)), m_description(std::move(description)), m_info(info) {}

CdioPtr PhysicalDrive::OpenDisc() const {
  return OpenDevice(m_device);
}

void PhysicalDrive::ReadCapabilities() {
  CdioPtr cdio = OpenDevice(m_device);
  // The description stays "CD drive" and the capabilities stay zero.
  if (!cdio) return;
  cdio_hwinfo_t hw{};
  if (cdio_get_hwinfo(cdio.get(), &hw)) {
    const std::string name = Trimmed(hw.psz_vendor) + " " + Trimmed(hw.psz_model);
    // A blank vendor and model join to a single space, which keeps the default description. If
    // just one is blank, the second trim removes the joining space.
    if (name != " ") m_description = Trimmed(name.c_str());
  }
  cdio_drive_read_cap_t read = 0;
  cdio_drive_write_cap_t write = 0;
  cdio_drive_misc_cap_t misc = 0;
  cdio_get_drive_cap(cdio.get(), &read, &write, &misc);
  const bool miscKnown = !(misc & (CDIO_DRIVE_CAP_ERROR | CDIO_DRIVE_CAP_UNKNOWN));
  m_info.rwflags = RwFlagsFromCdio(read, misc);
  m_info.canopen = miscKnown && (misc & CDIO_DRIVE_CAP_MISC_EJECT);
  m_info.canlock = miscKnown && (misc & CDIO_DRIVE_CAP_MISC_LOCK);
  uint8_t page[256] = {};
  // The drive's own capabilities page adds to what libcdio reported and clears no flag. Speed and
  // cache size come from this page alone, so 0 in them means unknown; Speed() and ColdStart() rely
  // on that.
  if (mmc_mode_sense_10(cdio.get(), page, sizeof page, CDIO_MMC_CAPABILITIES_PAGE) ==
      DRIVER_OP_SUCCESS) {
    if (const auto caps = ParseCapabilitiesPage(page, sizeof page)) {
      m_info.rwflags |= caps->rwflags;
      m_info.maxspeed = caps->maxSpeed;
      m_info.cache = caps->cacheKb;
      m_info.canlock |= caps->canLock;
      m_info.canopen |= caps->canEject;
    }
  }
  // CD-TEXT comes from READ TOC/PMA/ATIP, which every drive that reads CD-DA answers.
  m_info.cdtext = (m_info.rwflags & BASS_CD_RWFLAG_READCDDA) != 0;
}

void PhysicalDrive::GetInfo(BASS_CD_INFO& info) {
  // The struct copy would overwrite the caller's size field, so it is saved and put back.
  const DWORD size = info.size;
  info = m_info;
  info.size = size;
}

// Gives -1 when the device cannot be opened or the ioctl fails. No CDS_ status has that value, so
// IsOpen() and IsReady() then both answer false.
int PhysicalDrive::DriveStatus() const {
  DeviceFd fd(m_device);
  return fd.get() < 0 ? -1 : ::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
}

bool PhysicalDrive::IsOpen() {
  return DriveStatus() == CDS_TRAY_OPEN;
}

bool PhysicalDrive::IsReady() {
  return DriveStatus() == CDS_DISC_OK;
}

bool PhysicalDrive::Door(DWORD action, int* error) {
  driver_return_code_t result = DRIVER_OP_ERROR;
  if (action == BASS_CD_DOOR_OPEN) {
    if (m_locked) {
      *error = BASS_ERROR_NOTAVAIL;
      return false;
    }
    // The kernel refuses to eject a disc that another handle still has open.
    Release();
    InstallCdioLogHandler();
    result = cdio_eject_media_drive(m_device.c_str());
  } else if (action == BASS_CD_DOOR_CLOSE) {
    InstallCdioLogHandler();
    driver_id_t driver = DRIVER_LINUX;
    result = cdio_close_tray(m_device.c_str(), &driver);
  } else if (action == BASS_CD_DOOR_LOCK || action == BASS_CD_DOOR_UNLOCK) {
    const bool lock = action == BASS_CD_DOOR_LOCK;
    DeviceFd fd(m_device);
    // m_locked changes only once the kernel has accepted the request, so a failed lock or unlock
    // leaves the last known state.
    if (fd.get() >= 0 && ::ioctl(fd.get(), CDROM_LOCKDOOR, lock ? 1 : 0) == 0) {
      m_locked = lock;
      result = DRIVER_OP_SUCCESS;
    }
  } else {
    *error = BASS_ERROR_ILLPARAM;
    return false;
  }
  if (result == DRIVER_OP_SUCCESS) return true;
  *error = BASS_ERROR_NOTAVAIL;
  return false;
}

bool PhysicalDrive::ReadToc(std::vector<TrackEntry>& tracks, int* error) {
  CdioPtr cdio = OpenDisc();
  // The checks run in this order because the TOC is read through the handle and needs a disc. Any
  // failure ends as BASS_ERROR_NOCD, replacing what ReadCdioToc reported.
  if (!cdio || !IsReady() || !ReadCdioToc(cdio.get(), &tracks, error)) {
    *error = BASS_ERROR_NOCD;
    return false;
  }
  TrimSessionGap(cdio.get(), tracks);
  return true;
}

std::string PhysicalDrive::CdTextBlock() {
  CdioPtr cdio = OpenDisc();
  return cdio && IsReady() ? ReadCdioCdText(cdio.get()) : std::string();
}

std::string PhysicalDrive::Catalog() {
  CdioPtr cdio = OpenDisc();
  return cdio && IsReady() ? ReadCdioCatalog(cdio.get()) : std::string();
}

std::string PhysicalDrive::Isrc(uint32_t track) {
  CdioPtr cdio = OpenDisc();
  return cdio && IsReady() ? ReadCdioIsrc(cdio.get(), track) : std::string();
}

std::unique_ptr<SectorSource> PhysicalDrive::OpenTrack(uint32_t track, int* error) {
  std::vector<TrackEntry> tracks;
  if (!ReadToc(tracks, error)) return nullptr;
  // An audio read of a data track returns its raw bytes: AudioEntry refuses it.
  TrackEntry entry;
  if (!AudioEntry(tracks, track, &entry, error)) return nullptr;
  std::shared_ptr<DiscReader> reader = Reader();
  if (!reader) {
    *error = BASS_ERROR_NOCD;
    return nullptr;
  }
  // Locked only after Reader() has returned, since that takes the same non-recursive mutex. The
  // mode is passed by value here, so a later SetReadMode is picked up by the next OpenTrack.
  std::lock_guard lock(m_readerMutex);
  return OpenParanoiaSource(std::move(reader), entry, m_mode);
}

// The lock spans both the lookup and the opening, so two threads asking at once get the same
// reader.
std::shared_ptr<DiscReader> PhysicalDrive::Reader() {
  std::lock_guard lock(m_readerMutex);
  if (m_held) return m_held;
  if (std::shared_ptr<DiscReader> live = m_live.lock()) return live;
  InstallCdioLogHandler();
  std::shared_ptr<DiscReader> reader = DiscReader::Open(OpenDisc(), ReadHooks());
  if (!reader) return nullptr;
  // A drive forgets its speed with the disc: each new reader asks again.
  if (m_speedAsked) m_speedTaken = reader->SetSpeed(m_speed);
  // Kept as a weak reference, so this drive does not keep the reader open after its last user has
  // gone.
  m_live = reader;
  return reader;
}

void PhysicalDrive::Release() {
  std::lock_guard lock(m_readerMutex);
  m_held.reset();
}

bool PhysicalDrive::Hold(bool hold, int* error) {
  if (!hold) {
    Release();
    return true;
  }
  std::shared_ptr<DiscReader> reader = IsReady() ? Reader() : nullptr;
  if (!reader) {
    *error = BASS_ERROR_NOCD;
    return false;
  }
  std::lock_guard lock(m_readerMutex);
  m_held = std::move(reader);
  return true;
}

bool PhysicalDrive::SetReadMode(DWORD mode, int* error) {
  if (!CdDrive::SetReadMode(mode, error)) return false;
  std::lock_guard lock(m_readerMutex);
  m_mode = mode;
  return true;
}

void PhysicalDrive::ColdStart() {
  std::shared_ptr<DiscReader> reader;
  {
    std::lock_guard lock(m_readerMutex);
    // The shared pointer is copied under the lock and used outside it, so a long flush does not
    // block other users of the mutex.
    reader = m_held ? m_held : m_live.lock();
  }
  // Without a reader in use, the next one starts cold anyway. The drive's cache is flushed with
  // as many sectors as it holds (a few megabytes when it does not say).
  constexpr uint32_t kUnknownCacheKb = 4096;
  const uint32_t cacheKb = m_info.cache ? m_info.cache : kUnknownCacheKb;
  // The + 1 makes up for the integer division. With 2352-byte sectors, 4096 KB is 4194304 / 2352 =
  // 1783 whole sectors, so 1784 cover it.
  if (reader) reader->ColdStart(cacheKb * 1024 / kSectorBytes + 1);
}

bool PhysicalDrive::SetSpeed(DWORD speed, int* error) {
  {
    std::lock_guard lock(m_readerMutex);
    // Recorded before the drive is tried: even if there is no disc and this call fails, Reader()
    // applies the speed when it next opens one.
    m_speedAsked = true;
    m_speed = speed;
    m_speedTaken = false;
  }
  std::shared_ptr<DiscReader> reader = IsReady() ? Reader() : nullptr;
  const bool taken = reader && reader->SetSpeed(speed);
  std::lock_guard lock(m_readerMutex);
  m_speedTaken = taken;
  if (taken) return true;
  *error = BASS_ERROR_NOTAVAIL;
  return false;
}

DWORD PhysicalDrive::Speed() {
  std::lock_guard lock(m_readerMutex);
  if (!m_speedTaken) return 0;
  // "As fast as it can" is the drive's top speed, when it says what that is.
  const DWORD top = m_info.maxspeed / 176;
  if (m_speed == 0) return top;
  // With maxspeed 8467, top is 48: a request for 52 reports 48, and one for 16 reports 16. When
  // top is 0 the request is reported as it was made.
  return top ? std::min(m_speed, top) : m_speed;
}

}  // namespace qm::engine
