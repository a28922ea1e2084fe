// A drive that is read exactly as a physical one (libcdio, libcdio-paranoia, the same readers)
// but plays a disc image through libcdio's image driver, with faults injected into its reads:
// a diagnostic for the physical path on machines without a drive or a damaged disc.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "physicaldrive.h"
#include "simulatedfaults.h"

namespace qm::engine {

// Its name: a device path, so that the program treats it as the physical drive it stands for
// (its model's settings, its log), though no such device exists.
inline constexpr const char* kSimulatedDriveName = "/dev/quillmere-simulated";

class SimulatedDrive : public PhysicalDrive {
 public:
  // `spec` is "IMAGE[;FAULT]..." (see ParseSimulatedDrive). A spec or image that cannot be used
  // still makes a drive, never ready, with the reason.
  explicit SimulatedDrive(const std::string& spec);

  bool Door(DWORD action, int* error) override;
  bool IsOpen() override;
  bool IsLocked() override;
  bool IsReady() override;
  std::vector<std::string> SourceFiles() override;
  const std::string& LoadError() const override { return m_loadError; }
  // The speed the simulated mechanism was last asked for (-1: its fastest; 0: never).
  int SpeedAsked() const { return m_disc ? m_disc->SpeedAsked() : 0; }
  // The last read the mechanism was asked for: its first sector and count.
  std::pair<int32_t, int32_t> LastRead() const {
    return m_disc ? m_disc->LastRead() : std::pair(0, 0);
  }

 protected:
  CdioPtr OpenDisc() const override;
  ReadHookFactory ReadHooks() const override;

 private:
  SimulatedDriveSpec m_spec;
  std::string m_loadError;
  std::shared_ptr<FaultyDisc> m_disc;
  std::mutex m_mutex;  // the tray
  bool m_open = false;
  bool m_locked = false;
};

}  // namespace qm::engine
