// cdrdao TOC and NRG images, read through libcdio's image drivers. Each reader opens the image
// again, since a libcdio handle is not safe to share between threads.
#include <algorithm>

#include "cdiodisc.h"
#include "discimage.h"
#include "tocpaths.h"

namespace qm::engine {
namespace {

// libcdio reads audio in runs of this many sectors at most.
constexpr uint32_t kMaxSectorsPerRead = 25;

driver_id_t DriverFor(ImageKind kind) {
  return kind == ImageKind::Nrg ? DRIVER_NRG : DRIVER_CDRDAO;
}

class CdioTrackSource : public SectorSource {
 public:
  CdioTrackSource(CdioPtr cdio, lsn_t first, uint32_t sectors)
      : m_cdio(std::move(cdio)), m_first(first), m_sectors(sectors) {}

  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_sectors) return 0;
    count = std::min({count, m_sectors - first, kMaxSectorsPerRead});
    if (cdio_read_audio_sectors(m_cdio.get(), out, m_first + static_cast<lsn_t>(first), count) !=
        DRIVER_OP_SUCCESS) {
      *error = BASS_ERROR_FILEOPEN;
      return -1;
    }
    return static_cast<int>(count);
  }

 private:
  CdioPtr m_cdio;
  lsn_t m_first;
  uint32_t m_sectors;
};

class CdioImage : public DiscImage {
 public:
  CdioImage(std::string path, ImageKind kind)
      : m_toc(kind == ImageKind::Nrg ? std::string() : path),
        m_path(std::move(path)),
        m_kind(kind) {}

  const std::vector<TrackEntry>& Tracks() const override { return m_tracks; }
  const std::string& CdTextBlock() const override { return m_cdText; }

  std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) const override {
    CdioPtr cdio = Open();
    if (!cdio) {
      *error = BASS_ERROR_FILEOPEN;
      return nullptr;
    }
    return std::make_unique<CdioTrackSource>(std::move(cdio), m_tracks[track].firstLsn,
                                             m_tracks[track].sectors);
  }

  bool Load(std::string* why) {
    InstallCdioLogHandler();
    CdioPtr cdio = Open();
    int error = 0;
    if (!cdio || !ReadCdioToc(cdio.get(), &m_tracks, &error)) {
      *why = "libcdio cannot read the image " + m_path;
      return false;
    }
    m_cdText = ReadCdioCdText(cdio.get());
    return true;
  }

 private:
  // libcdio reads the TOC only while it opens it: its copy can go right after.
  CdioPtr Open() const {
    if (m_kind == ImageKind::Nrg) return CdioPtr(cdio_open(m_path.c_str(), DriverFor(m_kind)));
    const ResolvedToc::OpenCopy toc(m_toc);
    return CdioPtr(cdio_open(toc.Path().c_str(), DriverFor(m_kind)));
  }

  ResolvedToc m_toc;
  std::string m_path;
  ImageKind m_kind;
  std::vector<TrackEntry> m_tracks;
  std::string m_cdText;
};

}  // namespace

std::shared_ptr<const DiscImage> LoadCdioImage(const std::string& path, ImageKind kind,
                                               std::string* why) {
  auto image = std::make_shared<CdioImage>(path, kind);
  if (!image->Load(why)) return nullptr;
  return image;
}

}  // namespace qm::engine
