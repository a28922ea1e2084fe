// A disc image shown as a CD drive with a simulated tray: it starts closed with the disc ready;
// opening it takes the disc away until it is closed again, and a locked tray stays shut.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "cddrive.h"
#include "discimage.h"

namespace qm::engine {

class VirtualDrive : public CdDrive {
 public:
  // Loads the image at once; an image that cannot be used still makes a drive, never ready.
  explicit VirtualDrive(std::string path);

  const std::string& Name() const override { return m_path; }
  const std::string& Description() const override { return m_description; }
  void GetInfo(BASS_CD_INFO& info) override;
  bool Door(DWORD action, int* error) override;
  bool IsOpen() override;
  bool IsLocked() override;
  bool IsReady() override;
  bool ReadToc(std::vector<TrackEntry>& tracks, int* error) override;
  std::string CdTextBlock() override;
  std::string Catalog() override;
  std::string Isrc(uint32_t track) override;
  std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) override;
  std::vector<std::string> SourceFiles() override;

  // Why the image could not be loaded ("<image path>: <reason>"), "" when it was.
  const std::string& LoadError() const override { return m_loadError; }

 private:
  std::string m_path;
  std::string m_description;
  std::string m_loadError;
  std::shared_ptr<const DiscImage> m_image;
  std::mutex m_mutex;
  bool m_open = false;
  bool m_locked = false;
  // Counts tray openings; a reader made before an opening fails from then on.
  std::shared_ptr<std::atomic<uint64_t>> m_openings = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace qm::engine
