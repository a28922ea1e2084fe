// A CD drive of this machine: TOC and CD-TEXT through libcdio, audio through libcdio-paranoia,
// door state and lock through the Linux cdrom ioctls.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "cddrive.h"
#include "cdiodisc.h"
#include "discreader.h"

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
  bool Hold(bool hold, int* error) override;
  bool SetReadMode(DWORD mode, int* error) override;
  void ColdStart() override;
  bool SetSpeed(DWORD speed, int* error) override;
  DWORD Speed() override;

 protected:
  // For a drive that is not a device of this machine: its name, description and capabilities
  // are given, nothing is probed.
  PhysicalDrive(std::string name, std::string description, const BASS_CD_INFO& info);

  // A libcdio handle on the drive's disc, null when it cannot be opened.
  virtual CdioPtr OpenDisc() const;
  // What changes the paranoia drive's reads; nothing for a real drive.
  virtual ReadHookFactory ReadHooks() const { return {}; }
  // Forgets the held reader (the disc is going).
  void Release();

 private:
  void ReadCapabilities();
  int DriveStatus() const;
  // The reader of the disc: the held one, else one still in use by a stream, else a new one.
  std::shared_ptr<DiscReader> Reader();

  std::string m_device;
  std::string m_description;
  BASS_CD_INFO m_info{};  // filled once by the constructor; never changes after
  // Linux cannot report the lock; this is the state the engine last set.
  std::atomic<bool> m_locked{false};

  std::mutex m_readerMutex;  // the fields below
  std::shared_ptr<DiscReader> m_held;
  std::weak_ptr<DiscReader> m_live;
  DWORD m_mode = BASS_CD_READ_SECURE;
  bool m_speedAsked = false;
  DWORD m_speed = 0;          // the speed asked for
  bool m_speedTaken = false;  // whether the drive took it
};

}  // namespace qm::engine
