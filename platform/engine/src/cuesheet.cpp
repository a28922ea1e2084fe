#include "cuesheet.h"

#include <dlfcn.h>
#include <libcue.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "cdtext.h"
#include "disccodes.h"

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

// The sectors of a time that IsValidMsf accepted.
long MsfSectors(const std::string& text) {
  int minutes = 0, seconds = 0, frames = 0;
  std::sscanf(text.c_str(), "%d:%d:%d", &minutes, &seconds, &frames);
  return (static_cast<long>(minutes) * 60 + seconds) * 75 + frames;
}

// A CATALOG line holds the disc's 13-digit UPC/EAN code.
bool IsCatalogNumber(const std::string& text) {
  return text.size() == 13 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c));
         });
}

// The name and type of a FILE line: FILE "name with blanks" TYPE, or FILE name TYPE. Returns the
// name, "" when the line has no type.
std::string ReadFileLine(const std::string& line, std::map<std::string, PcmFileKind>* kinds) {
  const size_t keyword = line.find_first_not_of(" \t");
  std::string rest = line.substr(keyword + 4);
  const size_t lastSpace = rest.find_last_of(" \t");
  if (lastSpace == std::string::npos) return {};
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
  return name;
}

// A line of the sheet for a message: at most 60 characters of it.
std::string Quoted(const std::string& line) {
  std::string shown = line.substr(line.find_first_not_of(" \t") == std::string::npos
                                      ? line.size()
                                      : line.find_first_not_of(" \t"));
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  return "\"" + shown + "\"";
}

std::string LineFault(size_t line, const std::string& fault) {
  return "line " + std::to_string(line) + ": " + fault;
}

// Where a track's INDEX 00 is; libcue does not keep the file of an INDEX 00 that lies in the
// file before its INDEX 01.
struct PregapLines {
  std::string index0File;
  long index0 = -1;
};

// What the sheet's own lines say, read without libcue.
struct SheetLines {
  std::map<std::string, PcmFileKind> kinds;  // the type of every FILE, which libcue does not give
  std::vector<size_t> trackLines;            // the line number of every TRACK line
  std::vector<PregapLines> pregaps;          // for every TRACK line
  std::string catalog;                       // CATALOG, checked
  size_t count = 0;                          // lines in the sheet
};

// Notes the CATALOG, the current FILE and the INDEX 00 of the current TRACK.
void KeepLine(const std::string& keyword, const std::string& first, const std::string& second,
              const std::string& line, std::string* file, SheetLines* lines) {
  if (keyword == "FILE") *file = ReadFileLine(line, &lines->kinds);
  if (keyword == "TRACK") lines->pregaps.emplace_back();
  if (keyword == "CATALOG") lines->catalog = ValidCatalog(first);
  if (lines->pregaps.empty()) return;
  PregapLines& track = lines->pregaps.back();
  if (keyword == "INDEX" && !first.empty() && first.find_first_not_of('0') == std::string::npos) {
    track.index0File = *file;
    track.index0 = MsfSectors(second);
  }
}

// Checks the times libcue takes without complaint, and collects the FILE types and TRACK lines.
bool ScanLines(const std::string& text, SheetLines* lines, std::string* why) {
  std::istringstream in(text);
  std::string line, file;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword, first, second;
    words >> keyword >> first >> second;
    keyword = Upper(keyword);
    if (keyword == "TRACK") lines->trackLines.push_back(number);
    // libcue keeps 99 tracks and silently folds the rest into the last one.
    if (lines->trackLines.size() > kMaxTracks) {
      *why = LineFault(number, "more than 99 tracks");
      return false;
    }
    if (keyword == "CATALOG" && !IsCatalogNumber(first)) {
      *why = LineFault(number, "bad catalog number in " + Quoted(line));
      return false;
    }
    const std::string* time = keyword == "INDEX" ? &second : &first;
    if ((keyword == "INDEX" || keyword == "PREGAP" || keyword == "POSTGAP") && !IsValidMsf(*time)) {
      *why = LineFault(number, "bad time in " + Quoted(line));
      return false;
    }
    KeepLine(keyword, first, second, line, &file, lines);
  }
  lines->count = number;
  return true;
}

// libcue reports what it cannot parse on stderr: "bad character 'X'" from its scanner and
// "<n>: syntax error" from its parser, where n counts scanner lines since the process started
// (two for every line in the libcue we build with). While a sheet is parsed, stderr points at a
// scratch file instead, so nothing reaches the terminal and the messages become the reason the
// sheet is refused. The scratch file is never closed: a thread that writes to stderr at that
// moment only loses its line into it.
FILE* LibcueScratch() {
  static FILE* const scratch = [] {
    const int fd = memfd_create("quillmere-libcue", MFD_CLOEXEC);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "w+");
    if (!file && fd >= 0) close(fd);
    return file;
  }();
  return scratch;
}

struct LibcueRun {
  CdPtr cd;
  std::vector<std::string> badCharacters;  // "bad character 'X'", in order
  std::vector<long> syntaxErrors;          // libcue's line counter at each "syntax error"
};

bool StartsWithNumberAndColon(const std::string& line, long* number) {
  size_t digits = 0;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  if (digits == 0 || digits > 9 || line.compare(digits, 2, ": ") != 0) return false;
  *number = std::stol(line.substr(0, digits));
  return true;
}

// Parses with libcue and collects its messages. Called with g_libcueMutex held.
LibcueRun RunLibcue(const std::string& text) {
  LibcueRun run;
  FILE* const scratch = LibcueScratch();
  FILE* const saved = stderr;
  if (scratch) {
    std::fflush(scratch);
    if (ftruncate(fileno(scratch), 0) != 0) return run;
    std::rewind(scratch);
    stderr = scratch;
  }
  run.cd.reset(cue_parse_string(text.c_str()));
  if (!scratch) return run;
  stderr = saved;
  std::fflush(scratch);
  std::rewind(scratch);
  char* buffer = nullptr;
  size_t capacity = 0;
  for (ssize_t got; (got = getline(&buffer, &capacity, scratch)) > 0;) {
    std::string line(buffer, static_cast<size_t>(got));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    long counter = 0;
    if (line.starts_with("bad character"))
      run.badCharacters.push_back(line);
    else if (StartsWithNumberAndColon(line, &counter) && line.ends_with("syntax error"))
      run.syntaxErrors.push_back(counter);
  }
  std::free(buffer);
  return run;
}

// The first `count` lines of a text whose every line ends in a newline.
std::string FirstLines(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t i = 0; i < count && end < text.size(); ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// A bad character as the user can read it: printable ones as they are, others in hex.
std::string ShownBadCharacter(const std::string& message) {
  const size_t open = message.find('\'');
  if (open == std::string::npos || open + 1 >= message.size()) return message;
  const auto c = static_cast<unsigned char>(message[open + 1]);
  if (c >= 0x20 && c < 0x7F) return message;
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return "bad character " + std::string(hex);
}

// Why libcue's reading of the sheet cannot be trusted: the line and its first fault. Called with
// g_libcueMutex held, after a parse that went wrong.
std::string DescribeLibcueFault(const std::string& text, const SheetLines& lines) {
  LibcueRun run = RunLibcue(text);
  std::vector<std::string> faults;
  if (!run.badCharacters.empty()) {
    // The scanner reads the sheet in order, so a first part of the sheet shows a bad character
    // exactly when it holds the first one: find the shortest such part.
    size_t low = 1, high = std::max<size_t>(lines.count, 1);
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (RunLibcue(FirstLines(text, middle)).badCharacters.empty())
        low = middle + 1;
      else
        high = middle;
    }
    std::string fault = ShownBadCharacter(run.badCharacters.front());
    if (run.badCharacters.size() > 1)
      fault += " (and " + std::to_string(run.badCharacters.size() - 1) + " more)";
    faults.push_back(LineFault(low, fault));
  }
  if (!run.syntaxErrors.empty()) {
    // The counter's start and its step per line, from two sheets that fail where it is known.
    const std::vector<long> before = RunLibcue("").syntaxErrors;
    const std::vector<long> after = RunLibcue("\n").syntaxErrors;
    run = RunLibcue(text);
    std::string fault = "syntax error";
    if (before.size() == 1 && after.size() == 1 && after[0] > before[0] &&
        !run.syntaxErrors.empty() && run.syntaxErrors[0] >= after[0]) {
      const long step = after[0] - before[0];
      const auto line = static_cast<size_t>((run.syntaxErrors[0] - after[0]) / step + 1);
      fault = line > lines.count ? "syntax error at the end of the sheet"
                                 : LineFault(line, "syntax error");
    }
    faults.push_back(fault);
  }
  if (faults.empty() && run.cd) {
    const auto read = static_cast<size_t>(std::max(cd_get_ntrack(run.cd.get()), 0));
    const size_t written = lines.trackLines.size();
    const std::string counts = "libcue reads " + std::to_string(read) +
                               " tracks where the sheet has " + std::to_string(written) +
                               " TRACK lines";
    faults.push_back(read < written ? LineFault(lines.trackLines[read], counts) : counts);
  }
  if (faults.empty()) faults.push_back("libcue cannot read the sheet");
  std::string joined;
  for (const std::string& fault : faults) joined += (joined.empty() ? "" : "; ") + fault;
  return joined;
}

// libcue takes \" inside a quoted text for a quote that does not end it and keeps both
// characters, and it has no escape for a backslash, so a text ending in one would run on into the
// next line. Before libcue reads the sheet, every \\ inside a quoted text becomes a DEL, which a
// sheet does not hold (one that does is left as it is); the texts are unescaped afterwards.
constexpr char kBackslashStandIn = '\x7F';

struct LibcueText {
  std::string text;
  bool standIns = false;  // \\ in quoted texts became kBackslashStandIn
};

LibcueText HideEscapedBackslashes(const std::string& sheet) {
  LibcueText out;
  if (sheet.find(kBackslashStandIn) != std::string::npos) {
    out.text = sheet;
    return out;
  }
  out.standIns = true;
  out.text.reserve(sheet.size());
  bool quoted = false;
  for (size_t i = 0; i < sheet.size(); ++i) {
    const char c = sheet[i];
    if (c == '\n') quoted = false;
    if (c == '"') quoted = !quoted;
    if (quoted && c == '\\' && i + 1 < sheet.size() &&
        (sheet[i + 1] == '\\' || sheet[i + 1] == '"')) {
      out.text += sheet[i + 1] == '\\' ? std::string(1, kBackslashStandIn) : std::string("\\\"");
      ++i;
      continue;
    }
    out.text += c;
  }
  return out;
}

// A text as the sheet means it: \" is a quote and \\ a backslash.
std::string UnescapedText(const char* value, bool standIns) {
  std::string out;
  for (const char* c = value; *c; ++c) {
    if (standIns && *c == kBackslashStandIn) {
      out += '\\';
      continue;
    }
    if (*c == '\\' && (c[1] == '"' || c[1] == '\\')) ++c;
    out += *c;
  }
  return out;
}

// A file name as the sheet writes it, escapes and all.
std::string WrittenFileName(const char* name, bool standIns) {
  std::string out;
  for (const char* c = name; *c; ++c)
    out += standIns && *c == kBackslashStandIn ? "\\\\" : std::string(1, *c);
  return out;
}

void AddCdText(const Cdtext* text, unsigned number, bool standIns, CdTextBuilder* block) {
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
    if (const char* value = get(field.pti, text))
      block->Add(field.tag, number, UnescapedText(value, standIns));
}

// Adds where each track's INDEX 00 is.
void AddPregaps(const SheetLines& lines, CueSheet* sheet) {
  for (size_t i = 0; i < sheet->tracks.size() && i < lines.pregaps.size(); ++i) {
    sheet->tracks[i].index0File = lines.pregaps[i].index0File;
    if (const auto kind = lines.kinds.find(lines.pregaps[i].index0File); kind != lines.kinds.end())
      sheet->tracks[i].index0FileKind = kind->second;
    sheet->tracks[i].index0 = lines.pregaps[i].index0;
  }
}

bool ReadTracks(const Cd* cd, const std::map<std::string, PcmFileKind>& kinds, bool standIns,
                CueSheet* sheet, std::string* why) {
  const int count = cd_get_ntrack(cd);
  if (count < 1) {
    *why = "the sheet has no tracks";
    return false;
  }
  CdTextBuilder block;
  AddCdText(cd_get_cdtext(cd), 0, standIns, &block);
  for (int i = 1; i <= count; ++i) {
    const Track* track = cd_get_track(cd, i);
    const char* file = track ? track_get_filename(track) : nullptr;
    CueTrack entry;
    entry.index1 = track ? track_get_index(track, 1) : -1;
    if (!file || entry.index1 < 0) {
      *why = "track " + std::to_string(i) + " has no file or no INDEX 01";
      return false;
    }
    entry.fileName = WrittenFileName(file, standIns);
    const auto kind = kinds.find(entry.fileName);
    if (kind != kinds.end()) entry.fileKind = kind->second;
    entry.audio = track_get_mode(track) == MODE_AUDIO;
    for (const auto flag : {FLAG_PRE_EMPHASIS, FLAG_COPY_PERMITTED, FLAG_FOUR_CHANNEL})
      if (track_is_set_flag(track, flag)) entry.control |= static_cast<uint8_t>(flag);
    if (const char* isrc = track_get_isrc(track)) entry.isrc = ValidIsrc(isrc);
    const CueTrack* previous = sheet->tracks.empty() ? nullptr : &sheet->tracks.back();
    if (previous && previous->fileName == entry.fileName && previous->index1 >= entry.index1) {
      *why = "INDEX 01 of track " + std::to_string(i) + " is not after the one before";
      return false;
    }
    AddCdText(track_get_cdtext(track), static_cast<unsigned>(i), standIns, &block);
    sheet->tracks.push_back(entry);
  }
  sheet->cdText = block.Block();
  return true;
}

}  // namespace

bool ParseCueSheet(const std::string& rawText, CueSheet* sheet, std::string* why) {
  std::string text = rawText;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // byte-order mark
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    *why = LineFault(static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n')) + 1,
                     "a NUL byte");
    return false;
  }
  // libcue fails on a last line without its newline.
  if (!text.empty() && text.back() != '\n') text += '\n';
  SheetLines lines;
  if (!ScanLines(text, &lines, why)) return false;
  const LibcueText forLibcue = HideEscapedBackslashes(text);
  std::lock_guard lock(g_libcueMutex);
  LibcueRun run = RunLibcue(forLibcue.text);
  // libcue recovers from what it cannot read and may still return a disc with tracks merged or
  // lost; such a disc is never used.
  if (!run.cd || !run.badCharacters.empty() || !run.syntaxErrors.empty() ||
      cd_get_ntrack(run.cd.get()) != static_cast<int>(lines.trackLines.size())) {
    *why = DescribeLibcueFault(forLibcue.text, lines);
    return false;
  }
  *sheet = CueSheet{};
  if (!ReadTracks(run.cd.get(), lines.kinds, forLibcue.standIns, sheet, why)) return false;
  AddPregaps(lines, sheet);
  sheet->catalog = lines.catalog;
  return true;
}

}  // namespace qm::engine
