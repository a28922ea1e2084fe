// cdrdao TOC and NRG images, read through libcdio's image drivers. Each reader opens the image
// again, since a libcdio handle is not safe to share between threads.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "cdiodisc.h"
#include "discimage.h"
#include "imagefile.h"
#include "nrgcheck.h"
#include "tocpaths.h"

namespace qm::engine {
namespace {

// libcdio reads audio in runs of this many sectors at most.
constexpr uint32_t kMaxSectorsPerRead = 25;

driver_id_t DriverFor(ImageKind kind) {
  return kind == ImageKind::Nrg ? DRIVER_NRG : DRIVER_CDRDAO;
}

// libcdio's TOC reader divides by zero on some damaged files, in ways no check of the text can
// foresee; it reads the image in a child process first, and an image that the child does not
// survive is refused.
bool SurvivesLibcdio(const std::string& path, driver_id_t driver, std::string* why) {
  const pid_t pid = fork();
  if (pid < 0) return true;  // no child to spare: libcdio reads it here, as before
  if (pid == 0) {
    // The child must die by the signal of a fault: a handler inherited from the process (an
    // address checker's, say) would report it and exit instead.
    for (const int fault : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT}) std::signal(fault, SIG_DFL);
    CdIo_t* cdio = cdio_open(path.c_str(), driver);
    if (cdio) {
      std::vector<TrackEntry> tracks;
      int error = 0;
      ReadCdioToc(cdio, &tracks, &error);
      cdio_destroy(cdio);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = "libcdio cannot read the image without failing";
  if (WIFSIGNALED(status)) *why += " (signal " + std::to_string(WTERMSIG(status)) + ")";
  return false;
}

class CdioTrackSource : public SectorSource {
 public:
  CdioTrackSource(CdioPtr cdio, lsn_t first, uint32_t sectors, bool swap)
      : m_cdio(std::move(cdio)), m_first(first), m_sectors(sectors), m_swap(swap) {}

  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_sectors) return 0;
    count = std::min({count, m_sectors - first, kMaxSectorsPerRead});
    if (cdio_read_audio_sectors(m_cdio.get(), out, m_first + static_cast<lsn_t>(first), count) !=
        DRIVER_OP_SUCCESS) {
      *error = BASS_ERROR_FILEOPEN;
      return -1;
    }
    if (m_swap)
      for (size_t i = 0; i + 1 < size_t{count} * kSectorBytes; i += 2)
        std::swap(out[i], out[i + 1]);
    return static_cast<int>(count);
  }

 private:
  CdioPtr m_cdio;
  lsn_t m_first;
  uint32_t m_sectors;
  bool m_swap;  // libcdio hands over the file's bytes, and this track's are big-endian
};

class CdioImage : public DiscImage {
 public:
  CdioImage(std::string path, ImageKind kind) : m_path(std::move(path)), m_kind(kind) {}

  const std::vector<TrackEntry>& Tracks() const override { return m_tracks; }
  const std::string& CdTextBlock() const override { return m_cdText; }
  const DiscCodes& Codes() const override { return m_codes; }

  std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) const override {
    CdioPtr cdio = Open();
    if (!cdio) {
      *error = BASS_ERROR_FILEOPEN;
      return nullptr;
    }
    const bool hidden = track == kHiddenTrack;
    const uint32_t t = hidden ? 0 : track;
    const bool swap = t < m_bigEndian.size() && m_bigEndian[t];
    if (hidden)
      return std::make_unique<CdioTrackSource>(std::move(cdio), 0,
                                               static_cast<uint32_t>(m_tracks[0].firstLsn), swap);
    return std::make_unique<CdioTrackSource>(std::move(cdio), m_tracks[t].firstLsn,
                                             m_tracks[t].sectors, swap);
  }

  bool Load(std::string* why) {
    InstallCdioLogHandler();
    // libcdio trusts what it reads: the files are checked first.
    if (m_kind == ImageKind::Nrg) {
      if (!CheckNrgImage(m_path, why)) return false;
      if (!SurvivesLibcdio(m_path, DriverFor(m_kind), why)) return false;
    } else {
      if (!m_toc.Load(m_path, why)) return false;
      const ResolvedToc::OpenCopy toc(m_toc);
      if (!SurvivesLibcdio(toc.Path(), DriverFor(m_kind), why)) return false;
    }
    CdioMessages messages;
    std::string opened;
    CdioPtr cdio = Open(&opened);
    int error = 0;
    std::string fault;
    if (!cdio || !ReadCdioToc(cdio.get(), &m_tracks, &error, &fault)) {
      *why = "libcdio cannot read the image";
      // Its words start with the path it opened (perhaps the TOC's copy): the reason has it.
      std::string said = messages.First();
      if (said.starts_with(opened)) said.erase(0, opened.size());
      while (!said.empty() && (said.front() == ' ' || said.front() == ':')) said.erase(0, 1);
      if (!said.empty()) *why += ": " + said;
      // What it made of the image, when it opened one.
      if (cdio && !fault.empty()) *why += (said.empty() ? ": " : "; ") + fault;
      return false;
    }
    m_cdText = ReadCdioCdText(cdio.get());
    m_codes.catalog = ReadCdioCatalog(cdio.get());
    for (uint32_t t = 0; t < m_tracks.size(); ++t)
      m_codes.isrcs.push_back(ReadCdioIsrc(cdio.get(), t));
    if (m_kind == ImageKind::CdrdaoToc) FindByteOrders();
    return true;
  }

 private:
  // libcdio reads the TOC only while it opens it: its copy can go right after. `opened` is the
  // path libcdio was given.
  CdioPtr Open(std::string* opened = nullptr) const {
    if (m_kind == ImageKind::Nrg) {
      if (opened) *opened = m_path;
      return CdioPtr(cdio_open(m_path.c_str(), DriverFor(m_kind)));
    }
    const ResolvedToc::OpenCopy toc(m_toc);
    if (opened) *opened = toc.Path();
    return CdioPtr(cdio_open(toc.Path().c_str(), DriverFor(m_kind)));
  }

  // Each audio track's byte order, from the first audio file statement of its TRACK.
  void FindByteOrders() {
    m_bigEndian.assign(m_tracks.size(), false);
    std::vector<bool> seen(m_tracks.size(), false);
    for (const TocFileRef& file : m_toc.Files()) {
      if (file.data || file.track == 0 || file.track > m_tracks.size() || seen[file.track - 1])
        continue;
      seen[file.track - 1] = true;
      m_bigEndian[file.track - 1] = m_tracks[file.track - 1].audio && TocAudioIsBigEndian(file);
    }
  }

  ResolvedToc m_toc;
  std::string m_path;
  ImageKind m_kind;
  std::vector<TrackEntry> m_tracks;
  std::vector<bool> m_bigEndian;
  std::string m_cdText;
  DiscCodes m_codes;
};

}  // namespace

std::shared_ptr<const DiscImage> LoadCdioImage(const std::string& path, ImageKind kind,
                                               std::string* why) {
  auto image = std::make_shared<CdioImage>(path, kind);
  if (!image->Load(why)) return nullptr;
  return image;
}

}  // namespace qm::engine
