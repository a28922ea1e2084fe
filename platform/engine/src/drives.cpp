// The drive list: physical drives from libcdio, then the simulated drive of
// QUILLMERE_SIMULATED_DRIVE, then the images named in QUILLMERE_DISC_IMAGES, then those added
// with BASS_CD_AddImage. Built on first use under one mutex; drives themselves
// guard their own state, so callers use a drive without holding the list's lock.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "cddrive.h"
#include "drivelist.h"
#include "enginelog.h"
#include "physicaldrive.h"
#include "simulateddrive.h"
#include "virtualdrive.h"

namespace qm::engine {
namespace {

struct DriveSlot {
  std::unique_ptr<CdDrive> drive;
  std::string idBlock;
};

struct DriveList {
  std::mutex mutex;
  bool built = false;
  std::vector<DriveSlot> slots;
};

DriveList& List() {
  static DriveList list;
  return list;
}

std::vector<std::string> ImagesFromEnvironment() {
  std::vector<std::string> paths;
  const char* value = std::getenv("QUILLMERE_DISC_IMAGES");
  if (!value) return paths;
  std::istringstream in(value);
  for (std::string path; std::getline(in, path, ':');)
    if (!path.empty()) paths.push_back(path);
  return paths;
}

// Called with the list's lock held.
void BuildIfNeeded(DriveList& list) {
  if (list.built) return;
  list.built = true;
  for (const std::string& device : PhysicalDeviceNames())
    list.slots.push_back({std::make_unique<PhysicalDrive>(device), {}});
  if (const char* simulated = std::getenv("QUILLMERE_SIMULATED_DRIVE"); simulated && *simulated) {
    auto drive = std::make_unique<SimulatedDrive>(simulated);
    if (!drive->LoadError().empty()) EngineWarning("%s", drive->LoadError().c_str());
    list.slots.push_back({std::move(drive), {}});
  }
  for (const std::string& path : ImagesFromEnvironment()) {
    // Still listed, with the reason, so that the drive numbers stay as the variable gives them.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
      EngineWarning("the disc image %s named in QUILLMERE_DISC_IMAGES does not exist",
                    path.c_str());
    list.slots.push_back({std::make_unique<VirtualDrive>(path), {}});
  }
}

}  // namespace

CdDrive* GetDrive(DWORD index) {
  DriveList& list = List();
  std::lock_guard lock(list.mutex);
  BuildIfNeeded(list);
  return index < list.slots.size() ? list.slots[index].drive.get() : nullptr;
}

DWORD AddImageDrive(const std::string& path) {
  auto drive = std::make_unique<VirtualDrive>(path);  // loads outside the list's lock
  DriveList& list = List();
  std::lock_guard lock(list.mutex);
  BuildIfNeeded(list);
  list.slots.push_back({std::move(drive), {}});
  return static_cast<DWORD>(list.slots.size() - 1);
}

void ResetDriveList() {
  std::vector<DriveSlot> old;
  DriveList& list = List();
  {
    std::lock_guard lock(list.mutex);
    old.swap(list.slots);
    list.built = false;
  }
}

const char* KeepIdBlock(DWORD index, std::string block) {
  DriveList& list = List();
  std::lock_guard lock(list.mutex);
  BuildIfNeeded(list);
  if (index >= list.slots.size()) return nullptr;
  list.slots[index].idBlock = std::move(block);
  return list.slots[index].idBlock.data();
}

}  // namespace qm::engine
