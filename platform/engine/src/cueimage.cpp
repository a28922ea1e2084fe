// A CUE sheet and its data files as a disc. A track runs from its INDEX 01 to the next track's
// INDEX 01 in the same file, or to the end of its file; a data file that ends early shortens the
// track that runs past its end.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "cdtext.h"
#include "cuesheet.h"
#include "discimage.h"
#include "imagefile.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

struct DataFile {
  std::string path;
  PcmFileKind kind;
};

struct TrackSpan {
  size_t file = 0;
  uint64_t start = 0;  // first sector within the file
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The entry of `dir` named `name`, or one whose name differs only in letter case.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return dir / name;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (SameIgnoringCase(it->path().filename().string(), name)) return it->path();
  return std::nullopt;
}

// Resolves a FILE name against the sheet's folder, one path component at a time.
std::string ResolveDataFile(const fs::path& sheetDir, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path path = name.starts_with('/') ? fs::path("/") : sheetDir;
  for (const fs::path& part : fs::path(name).relative_path()) {
    const std::string component = part.string();
    if (component.empty() || component == ".") continue;
    const auto found = component == ".." ? std::optional(path / "..") : FindEntry(path, component);
    if (!found) return {};
    path = *found;
  }
  return path.string();
}

class CueTrackSource : public SectorSource {
 public:
  CueTrackSource(std::unique_ptr<PcmFile> file, uint64_t start, uint32_t sectors)
      : m_file(std::move(file)), m_start(start), m_sectors(sectors) {}

  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_sectors) return 0;
    count = std::min(count, m_sectors - first);
    const int got = m_file->Read(m_start + first, count, out);
    // The file changed under us: what the track promised is no longer there.
    if (got <= 0 && count > 0) {
      *error = BASS_ERROR_FILEOPEN;
      return -1;
    }
    return got;
  }

 private:
  std::unique_ptr<PcmFile> m_file;
  uint64_t m_start;
  uint32_t m_sectors;
};

class CueImage : public DiscImage {
 public:
  const std::vector<TrackEntry>& Tracks() const override { return m_tracks; }
  const std::string& CdTextBlock() const override { return m_cdText; }
  const DiscCodes& Codes() const override { return m_codes; }

  std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) const override {
    const bool hidden = track == kHiddenTrack;
    // The hidden area is the start of the disc's first file, when it lies within that file.
    if (hidden && m_fileSectors[0] < static_cast<uint64_t>(m_tracks[0].firstLsn)) {
      *error = BASS_ERROR_NOTAVAIL;
      return nullptr;
    }
    const TrackSpan& span = hidden ? TrackSpan{0, 0} : m_spans.at(track);
    std::string why;
    auto file = OpenPcmFile(m_files[span.file].path, m_files[span.file].kind, &why);
    if (!file) {
      *error = BASS_ERROR_FILEOPEN;
      return nullptr;
    }
    if (hidden)
      return std::make_unique<CueTrackSource>(std::move(file), 0,
                                              static_cast<uint32_t>(m_tracks[0].firstLsn));
    return std::make_unique<CueTrackSource>(std::move(file), span.start, m_tracks[track].sectors);
  }

  std::vector<std::string> DataFiles() const override {
    std::vector<std::string> paths;
    for (const DataFile& file : m_files) paths.push_back(file.path);
    return paths;
  }

  bool Load(const std::string& sheetPath, std::string* why);

 private:
  bool ResolveFiles(const std::string& sheetPath, const CueSheet& sheet,
                    std::map<std::string, size_t>* index, std::string* why);
  bool BuildTracks(const CueSheet& sheet, const std::map<std::string, size_t>& index,
                   std::string* why);
  uint32_t Pregap(const CueTrack& track, const std::map<std::string, size_t>& index,
                  const std::vector<uint64_t>& fileBase, uint64_t start) const;

  std::vector<DataFile> m_files;
  std::vector<uint64_t> m_fileSectors;
  std::vector<TrackEntry> m_tracks;
  std::vector<TrackSpan> m_spans;
  std::string m_cdText;
  DiscCodes m_codes;
};

bool CueImage::Load(const std::string& sheetPath, std::string* why) {
  std::string text;
  CueSheet sheet;
  if (!ReadSmallFile(sheetPath, kMaxSheetBytes, &text, why) || !ParseCueSheet(text, &sheet, why))
    return false;
  std::map<std::string, size_t> index;
  if (!ResolveFiles(sheetPath, sheet, &index, why) || !BuildTracks(sheet, index, why)) return false;
  m_cdText = sheet.cdText;
  m_codes.catalog = sheet.catalog;
  for (const CueTrack& track : sheet.tracks) m_codes.isrcs.push_back(track.isrc);
  return true;
}

bool CueImage::ResolveFiles(const std::string& sheetPath, const CueSheet& sheet,
                            std::map<std::string, size_t>* index, std::string* why) {
  const fs::path dir =
      fs::path(sheetPath).parent_path().empty() ? fs::path(".") : fs::path(sheetPath).parent_path();
  // A file that holds only track 1's INDEX 00 (audio hidden before it, ripped to a file of its
  // own) comes first on the disc; left out when it is not there, as the sheet plays without it.
  if (!sheet.tracks.empty() && !sheet.tracks[0].index0File.empty() &&
      sheet.tracks[0].index0File != sheet.tracks[0].fileName) {
    const std::string& name = sheet.tracks[0].index0File;
    if (const std::string path = ResolveDataFile(dir, name); !path.empty()) {
      index->emplace(name, m_files.size());
      m_files.push_back({path, sheet.tracks[0].index0FileKind});
    }
  }
  for (const CueTrack& track : sheet.tracks) {
    if (index->count(track.fileName)) continue;
    index->emplace(track.fileName, m_files.size());
    std::string path = ResolveDataFile(dir, track.fileName);
    // A Latin-1 sheet names files that a UTF-8 file system stores in UTF-8.
    if (path.empty()) path = ResolveDataFile(dir, ToUtf8(track.fileName));
    m_files.push_back({path, track.fileKind});
  }
  // A sheet made for one raw file that was renamed along with the sheet: use "<sheet>.bin".
  if (m_files.size() == 1 && m_files[0].path.empty() && m_files[0].kind != PcmFileKind::Decoded)
    m_files[0].path = ResolveDataFile(dir, fs::path(sheetPath).stem().string() + ".bin");
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_files[i].path.empty()) {
      *why =
          "data file not found: " + std::find_if(index->begin(), index->end(), [i](const auto& e) {
                                      return e.second == i;
                                    })->first;
      return false;
    }
    auto file = OpenPcmFile(m_files[i].path, m_files[i].kind, why);
    if (!file) return false;
    m_fileSectors.push_back(file->Sectors());
  }
  return true;
}

bool CueImage::BuildTracks(const CueSheet& sheet, const std::map<std::string, size_t>& index,
                           std::string* why) {
  std::vector<uint64_t> fileBase(m_files.size(), 0);
  for (size_t i = 1; i < m_files.size(); ++i) fileBase[i] = fileBase[i - 1] + m_fileSectors[i - 1];
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const CueTrack& track = sheet.tracks[i];
    const size_t file = index.at(track.fileName);
    const uint64_t start = static_cast<uint64_t>(track.index1);
    const bool nextInSameFile =
        i + 1 < sheet.tracks.size() && sheet.tracks[i + 1].fileName == track.fileName;
    const uint64_t end = std::min<uint64_t>(
        nextInSameFile ? static_cast<uint64_t>(sheet.tracks[i + 1].index1) : m_fileSectors[file],
        m_fileSectors[file]);
    if (start >= end || end - start > UINT32_MAX / kSectorBytes) {
      *why = "track " + std::to_string(i + 1) + " lies outside its data file";
      return false;
    }
    m_spans.push_back({file, start});
    m_tracks.push_back(
        {static_cast<int32_t>(fileBase[file] + start), static_cast<uint32_t>(end - start),
         track.audio, Pregap(track, index, fileBase, fileBase[file] + start),
         static_cast<uint8_t>(track.control | (track.audio ? 0 : BASS_CD_TOC_CON_DATA))});
  }
  return true;
}

// The sectors from INDEX 00 to INDEX 01 (`start` on the disc) when INDEX 00 lies after the
// previous track's start. A PREGAP line's silence is no part of the disc's sectors here, as the
// tracks' addresses leave it out.
uint32_t CueImage::Pregap(const CueTrack& track, const std::map<std::string, size_t>& index,
                          const std::vector<uint64_t>& fileBase, uint64_t start) const {
  const std::string& name = track.index0File.empty() ? track.fileName : track.index0File;
  const auto file = index.find(name);
  if (track.index0 < 0 || file == index.end()) return 0;
  const uint64_t index0 = fileBase[file->second] + static_cast<uint64_t>(track.index0);
  const uint64_t previous = m_tracks.empty() ? 0 : uint64_t(m_tracks.back().firstLsn) + 1;
  if (index0 >= start || index0 < previous) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(start - index0, UINT32_MAX / kSectorBytes));
}

}  // namespace

ImageKind ImageKindOf(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".cue") return ImageKind::Cue;
  if (ext == ".toc") return ImageKind::CdrdaoToc;
  if (ext == ".nrg") return ImageKind::Nrg;
  return ImageKind::Unknown;
}

std::shared_ptr<const DiscImage> LoadCueImage(const std::string& path, std::string* why) {
  auto image = std::make_shared<CueImage>();
  if (!image->Load(path, why)) return nullptr;
  return image;
}

}  // namespace qm::engine
