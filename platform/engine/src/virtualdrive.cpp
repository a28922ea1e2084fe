/*
 * Presents a disc image as a CD drive whose tray is just a pair of flags. The constructor picks a
 * loader by image kind and ends up with either an image or an error text; the disc queries then
 * answer from that image while the tray is closed. Opening the tray raises a counter shared with
 * the readers handed out earlier, which is how they learn that their disc has gone.
 */
#include "virtualdrive.h"

namespace qm::engine {
namespace {

// The disc the reader was made for is gone once the tray has opened, even if it closed again.
class TrayGuardedSource : public SectorSource {
 public:
  TrayGuardedSource(std::unique_ptr<SectorSource> inner,
                    std::shared_ptr<std::atomic<uint64_t>> openings, uint64_t openingsAtStart)
      : m_inner(std::move(inner)),
        m_openings(std::move(openings)),
        m_openingsAtStart(openingsAtStart) {}

  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    // A reader made at count 3 fails once the count is 4; closing the tray does not lower it.
    if (m_openings->load() != m_openingsAtStart) {
      *error = BASS_ERROR_NOCD;
      return -1;
    }
    return m_inner->Read(first, count, out, error);
  }

 private:
  std::unique_ptr<SectorSource> m_inner;
  // Shared ownership keeps the counter alive for a reader that outlives its drive.
  std::shared_ptr<std::atomic<uint64_t>> m_openings;
  uint64_t m_openingsAtStart;
};

const char* DescriptionOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::Cue: return "Virtual drive (CUE image)";
    case ImageKind::CdrdaoToc: return "Virtual drive (cdrdao TOC image)";
    case ImageKind::Nrg: return "Virtual drive (NRG image)";
    case ImageKind::Unknown: break;
  }
  return "Virtual drive (unknown image type)";
}

}  // namespace

VirtualDrive::VirtualDrive(std::string path) : m_path(std::move(path)) {
  const ImageKind kind = ImageKindOf(m_path);
  m_description = DescriptionOf(kind);
  if (kind == ImageKind::Cue)
    m_image = LoadCueImage(m_path, &m_loadError);
  else if (kind != ImageKind::Unknown)
    m_image = LoadCdioImage(m_path, kind, &m_loadError);
  else
    m_loadError = "not a CUE, TOC or NRG image";
  // Runs before the path is put in front, while an empty reason can still be recognised.
  if (!m_image && m_loadError.empty()) m_loadError = "cannot be read";
  if (!m_image) m_loadError = m_path + ": " + m_loadError;
}

void VirtualDrive::GetInfo(BASS_CD_INFO& info) {
  info.rwflags = BASS_CD_RWFLAG_READCDR | BASS_CD_RWFLAG_READCDRW | BASS_CD_RWFLAG_READCDDA |
                 BASS_CD_RWFLAG_READCDDASA;
  info.canopen = 1;
  info.canlock = 1;
  info.maxspeed = 0;  // an image has no speed or cache worth reporting
  info.cache = 0;
  info.cdtext = 1;
}

bool VirtualDrive::Door(DWORD action, int* error) {
  std::lock_guard lock(m_mutex);
  switch (action) {
    case BASS_CD_DOOR_OPEN:
      // Refused even if the tray is already open, since locking does not require a closed tray.
      if (m_locked) {
        *error = BASS_ERROR_NOTAVAIL;
        return false;
      }
      // Counts closed-to-open changes; opening an open tray again adds nothing.
      if (!m_open) m_openings->fetch_add(1);
      m_open = true;
      return true;
    case BASS_CD_DOOR_CLOSE: m_open = false; return true;
    case BASS_CD_DOOR_LOCK: m_locked = true; return true;
    case BASS_CD_DOOR_UNLOCK: m_locked = false; return true;
    default: *error = BASS_ERROR_ILLPARAM; return false;
  }
}

bool VirtualDrive::IsOpen() {
  std::lock_guard lock(m_mutex);
  return m_open;
}

bool VirtualDrive::IsLocked() {
  std::lock_guard lock(m_mutex);
  return m_locked;
}

bool VirtualDrive::IsReady() {
  std::lock_guard lock(m_mutex);
  return !m_open && m_image;
}

bool VirtualDrive::ReadToc(std::vector<TrackEntry>& tracks, int* error) {
  // IsReady() takes and releases m_mutex itself, so it must not be called with that lock held.
  if (!IsReady()) {
    *error = BASS_ERROR_NOCD;
    return false;
  }
  tracks = m_image->Tracks();
  return true;
}

std::string VirtualDrive::CdTextBlock() {
  return IsReady() ? m_image->CdTextBlock() : std::string();
}

std::string VirtualDrive::Catalog() {
  return IsReady() ? m_image->Codes().catalog : std::string();
}

std::string VirtualDrive::Isrc(uint32_t track) {
  if (!IsReady()) return {};
  const std::vector<std::string>& isrcs = m_image->Codes().isrcs;
  return track < isrcs.size() ? isrcs[track] : std::string();
}

std::unique_ptr<SectorSource> VirtualDrive::OpenTrack(uint32_t track, int* error) {
  std::lock_guard lock(m_mutex);
  // Tests the state directly because IsReady() would lock the non-recursive mutex again. The lock
  // is held to the end so that Door() cannot raise the count before the new reader has recorded
  // it.
  if (m_open || !m_image) {
    *error = BASS_ERROR_NOCD;
    return nullptr;
  }
  TrackEntry entry;
  // Called for its check and error code; the entry it fills is not used further.
  if (!AudioEntry(m_image->Tracks(), track, &entry, error)) return nullptr;
  auto inner = m_image->OpenTrack(track, error);
  if (!inner) return nullptr;
  return std::make_unique<TrayGuardedSource>(std::move(inner), m_openings, m_openings->load());
}

std::vector<std::string> VirtualDrive::SourceFiles() {
  // The image's own path comes first and is listed even when loading failed.
  std::vector<std::string> files{m_path};
  if (m_image) {
    for (const std::string& file : m_image->DataFiles()) files.push_back(file);
  }
  return files;
}

}  // namespace qm::engine
