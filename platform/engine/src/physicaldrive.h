// A CD drive of this machine: TOC and CD-TEXT through libcdio, audio through libcdio-paranoia,
// door state and lock through the Linux cdrom ioctls.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "cddrive.h"

namespace qm::engine {

// The device paths of the machine's CD drives, as libcdio finds them.
std::vector<std::string> PhysicalDeviceNames();

class PhysicalDrive : public CdDrive {
 public:
  // Reads the drive's identity and capabilities once; the disc is read on every request.
  explicit PhysicalDrive(std::string device);

  const std::string& Name() const override { return m_device; }
  const std::string& Description() const override { return m_description; }
  void GetInfo(BASS_CD_INFO& info) override;
  bool Door(DWORD action, int* error) override;
  bool IsOpen() override;
  bool IsLocked() override { return m_locked.load(); }
  bool IsReady() override;
  bool ReadToc(std::vector<TrackEntry>& tracks, int* error) override;
  std::string CdTextBlock() override;
  std::string Catalog() override;
  std::string Isrc(uint32_t track) override;
  std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) override;

 private:
  void ReadCapabilities();
  int DriveStatus() const;

  std::string m_device;
  std::string m_description;
  BASS_CD_INFO m_info{};  // filled once by the constructor; never changes after
  // Linux cannot report the lock; this is the state the engine last set.
  std::atomic<bool> m_locked{false};
};

}  // namespace qm::engine
