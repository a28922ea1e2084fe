/*
 * Opens a data file as raw bytes or through libsndfile, and hands back either kind behind one
 * interface that delivers whole CD sectors. OpenPcmFile picks the opener by kind; the opener
 * checks the file and passes its descriptor on to a reader object, which keeps it until destroyed.
 * Raw sectors are read by position straight into the caller's buffer and byte-swapped there if
 * asked. Decoded audio goes through a sample buffer first and is then stored as little-endian
 * stereo.
 */
#include "pcmfile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cddrive.h"
#include "imagefile.h"

namespace qm::engine {
namespace {

constexpr uint32_t kFramesPerSector = kSectorBytes / 4;

class RawPcmFile : public PcmFile {
 public:
  RawPcmFile(int fd, uint64_t sectors, bool swap) : m_fd(fd), m_sectors(sectors), m_swap(swap) {}
  ~RawPcmFile() override { ::close(m_fd); }
  RawPcmFile(const RawPcmFile&) = delete;
  RawPcmFile& operator=(const RawPcmFile&) = delete;

  uint64_t Sectors() const override { return m_sectors; }

  // Reads by absolute position, so calls may come in any order. pread may return less than asked,
  // hence the loop; a signal repeats the call, and an error gives -1 even after some bytes have
  // arrived.
  int Read(uint64_t first, uint32_t count, uint8_t* out) override {
    const size_t wanted = size_t{count} * kSectorBytes;
    size_t done = 0;
    while (done < wanted) {
      const ssize_t got =
          ::pread(m_fd, out + done, wanted - done, static_cast<off_t>(first * kSectorBytes + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    // Only whole sectors are reported: 5000 bytes read give 2 sectors, and the last 296 bytes are
    // neither counted nor swapped.
    const size_t sectors = done / kSectorBytes;
    if (m_swap)
      for (size_t i = 0; i + 1 < sectors * kSectorBytes; i += 2) std::swap(out[i], out[i + 1]);
    return static_cast<int>(sectors);
  }

 private:
  int m_fd;
  uint64_t m_sectors;
  bool m_swap;
};

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

class DecodedPcmFile : public PcmFile {
 public:
  DecodedPcmFile(SndFilePtr file, const SF_INFO& info) : m_file(std::move(file)), m_info(info) {}

  uint64_t Sectors() const override {
    // Rounds up so that a partial sector counts: 1000 frames at 588 per sector give (1000 + 587) /
    // 588 = 2.
    return (static_cast<uint64_t>(m_info.frames) + kFramesPerSector - 1) / kFramesPerSector;
  }

  int Read(uint64_t first, uint32_t count, uint8_t* out) override {
    if (first >= Sectors()) return 0;
    count = static_cast<uint32_t>(std::min<uint64_t>(count, Sectors() - first));
    const sf_count_t frame = static_cast<sf_count_t>(first * kFramesPerSector);
    if (sf_seek(m_file.get(), frame, SEEK_SET) != frame) return -1;
    const sf_count_t wanted = sf_count_t{count} * kFramesPerSector;
    m_samples.resize(static_cast<size_t>(wanted) * static_cast<size_t>(m_info.channels));
    const sf_count_t got = sf_readf_short(m_file.get(), m_samples.data(), wanted);
    if (got < 0) return -1;
    // The file's last partial sector is padded with silence, nothing before it.
    if (got < wanted && frame + got < m_info.frames) return -1;
    // In a file of 1000 frames, sector 1 starts at frame 588 and yields 412 frames; the other 176
    // are stored as zeros.
    StoreFrames(got, wanted, out);
    return static_cast<int>(count);
  }

 private:
  // Mono input puts its one sample in both output channels. The bytes are split by shifting, so
  // the output is little-endian whatever the host's byte order.
  void StoreFrames(sf_count_t got, sf_count_t wanted, uint8_t* out) const {
    const bool mono = m_info.channels == 1;
    for (sf_count_t f = 0; f < wanted; ++f) {
      for (int ch = 0; ch < 2; ++ch) {
        int16_t v = 0;
        if (f < got) v = m_samples[static_cast<size_t>(f * m_info.channels + (mono ? 0 : ch))];
        const auto u = static_cast<uint16_t>(v);
        *out++ = static_cast<uint8_t>(u & 0xFF);
        *out++ = static_cast<uint8_t>(u >> 8);
      }
    }
  }

  SndFilePtr m_file;
  SF_INFO m_info;
  std::vector<int16_t> m_samples;
};

std::unique_ptr<PcmFile> OpenRaw(const std::string& path, bool swap, std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) {
    *why = "data file " + path + ": " + *why;
    return nullptr;
  }
  struct stat st {};
  ::fstat(fd, &st);
  return std::make_unique<RawPcmFile>(fd, static_cast<uint64_t>(st.st_size) / kSectorBytes, swap);
}

std::unique_ptr<PcmFile> OpenDecoded(const std::string& path, std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) {
    *why = "data file " + path + ": " + *why;
    return nullptr;
  }
  SF_INFO info{};
  // SF_TRUE hands the descriptor to libsndfile: sf_close in the deleter closes it too, so it must
  // not be closed separately.
  SndFilePtr file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
  if (!file) {
    *why = "data file " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  // Resampling is out of scope: only CD-rate audio in one or two channels is accepted.
  if (info.samplerate != 44100 || info.channels < 1 || info.channels > 2 || !info.seekable) {
    *why = "data file " + path + " is not 44100 Hz mono or stereo audio";
    return nullptr;
  }
  return std::make_unique<DecodedPcmFile>(std::move(file), info);
}

}  // namespace

std::unique_ptr<PcmFile> OpenPcmFile(const std::string& path, PcmFileKind kind, std::string* why) {
  switch (kind) {
    case PcmFileKind::RawLittleEndian: return OpenRaw(path, false, why);
    case PcmFileKind::RawBigEndian: return OpenRaw(path, true, why);
    case PcmFileKind::Decoded: return OpenDecoded(path, why);
  }
  // Reached only with a value outside the enum; `why` is then left untouched.
  return nullptr;
}

}  // namespace qm::engine
