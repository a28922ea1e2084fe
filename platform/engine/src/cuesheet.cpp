#include "cuesheet.h"

#include <dlfcn.h>
#include <libcue.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "cdtext.h"

namespace qm::engine {
namespace {

struct CdDeleter {
  void operator()(Cd* cd) const { cd_delete(cd); }
};
using CdPtr = std::unique_ptr<Cd, CdDeleter>;

constexpr int kMaxTracks = 99;

// libcue's parser keeps global state.
std::mutex g_libcueMutex;

// libcdio exports a cdtext_get of its own, and the dynamic linker may bind the name to that one;
// libcue's is looked up in libcue itself.
using CueTextGetter = const char* (*)(Pti, const Cdtext*);

CueTextGetter LibcueCdTextGet() {
  static const CueTextGetter getter = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&cue_parse_string), &info) || !info.dli_fname)
      return CueTextGetter{};
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library) return CueTextGetter{};
    return reinterpret_cast<CueTextGetter>(dlsym(library, "cdtext_get"));
  }();
  return getter;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "mm:ss:ff" with seconds below 60 and frames below 75.
bool IsValidMsf(const std::string& text) {
  int minutes = 0, seconds = 0, frames = 0;
  char tail = 0;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ':') return false;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &minutes, &seconds, &frames, &tail) != 3)
    return false;
  return seconds < 60 && frames < 75;
}

// A CATALOG line holds the disc's 13-digit UPC/EAN code.
bool IsCatalogNumber(const std::string& text) {
  return text.size() == 13 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c));
         });
}

// The name and type of a FILE line: FILE "name with blanks" TYPE, or FILE name TYPE.
void ReadFileLine(const std::string& line, std::map<std::string, PcmFileKind>* kinds) {
  const size_t keyword = line.find_first_not_of(" \t");
  std::string rest = line.substr(keyword + 4);
  const size_t lastSpace = rest.find_last_of(" \t");
  if (lastSpace == std::string::npos) return;
  const std::string type = Upper(rest.substr(lastSpace + 1));
  std::string name = rest.substr(0, lastSpace);
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t") + 1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  PcmFileKind kind = PcmFileKind::Decoded;
  if (type == "BINARY") kind = PcmFileKind::RawLittleEndian;
  if (type == "MOTOROLA") kind = PcmFileKind::RawBigEndian;
  kinds->emplace(name, kind);
}

// Checks the times libcue takes without complaint, and collects every FILE's type, which
// libcue does not expose.
bool ScanLines(const std::string& text, std::map<std::string, PcmFileKind>* kinds,
               std::string* why) {
  std::istringstream in(text);
  std::string line;
  int tracks = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword, first, second;
    words >> keyword >> first >> second;
    keyword = Upper(keyword);
    if (keyword == "FILE") ReadFileLine(line, kinds);
    // libcue keeps 99 tracks and silently folds the rest into the last one.
    if (keyword == "TRACK" && ++tracks > kMaxTracks) {
      *why = "more than 99 tracks";
      return false;
    }
    if (keyword == "CATALOG" && !IsCatalogNumber(first)) {
      *why = "bad catalog number in line: " + line;
      return false;
    }
    const std::string* time = keyword == "INDEX" ? &second : &first;
    if ((keyword == "INDEX" || keyword == "PREGAP" || keyword == "POSTGAP") && !IsValidMsf(*time)) {
      *why = "bad time in line: " + line;
      return false;
    }
  }
  return true;
}

void AddCdText(const Cdtext* text, unsigned number, CdTextBuilder* block) {
  static constexpr struct {
    Pti pti;
    const char* tag;
  } kFields[] = {
      {PTI_TITLE, "TITLE"},       {PTI_PERFORMER, "PERFORMER"}, {PTI_SONGWRITER, "SONGWRITER"},
      {PTI_COMPOSER, "COMPOSER"}, {PTI_ARRANGER, "ARRANGER"},   {PTI_MESSAGE, "MESSAGE"},
      {PTI_GENRE, "GENRE"}};
  const CueTextGetter get = LibcueCdTextGet();
  if (!text || !get) return;
  for (const auto& field : kFields)
    if (const char* value = get(field.pti, text)) block->Add(field.tag, number, value);
}

bool ReadTracks(const Cd* cd, const std::map<std::string, PcmFileKind>& kinds, CueSheet* sheet,
                std::string* why) {
  const int count = cd_get_ntrack(cd);
  if (count < 1) {
    *why = "the sheet has no tracks";
    return false;
  }
  CdTextBuilder block;
  AddCdText(cd_get_cdtext(cd), 0, &block);
  for (int i = 1; i <= count; ++i) {
    const Track* track = cd_get_track(cd, i);
    const char* file = track ? track_get_filename(track) : nullptr;
    CueTrack entry;
    entry.index1 = track ? track_get_index(track, 1) : -1;
    if (!file || entry.index1 < 0) {
      *why = "track " + std::to_string(i) + " has no file or no INDEX 01";
      return false;
    }
    entry.fileName = file;
    const auto kind = kinds.find(entry.fileName);
    if (kind != kinds.end()) entry.fileKind = kind->second;
    entry.audio = track_get_mode(track) == MODE_AUDIO;
    const CueTrack* previous = sheet->tracks.empty() ? nullptr : &sheet->tracks.back();
    if (previous && previous->fileName == entry.fileName && previous->index1 >= entry.index1) {
      *why = "INDEX 01 of track " + std::to_string(i) + " is not after the one before";
      return false;
    }
    AddCdText(track_get_cdtext(track), static_cast<unsigned>(i), &block);
    sheet->tracks.push_back(entry);
  }
  sheet->cdText = block.Block();
  return true;
}

}  // namespace

bool ParseCueSheet(const std::string& rawText, CueSheet* sheet, std::string* why) {
  std::string text = rawText;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // byte-order mark
  std::map<std::string, PcmFileKind> kinds;
  if (!ScanLines(text, &kinds, why)) return false;
  CdPtr cd;
  {
    std::lock_guard lock(g_libcueMutex);
    cd.reset(cue_parse_string(text.c_str()));
  }
  if (!cd) {
    *why = "libcue cannot read the sheet";
    return false;
  }
  *sheet = CueSheet{};
  return ReadTracks(cd.get(), kinds, sheet, why);
}

}  // namespace qm::engine
