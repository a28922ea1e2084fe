/*
 * Finds the file and track statements of a cdrdao TOC, rewrites the names for libcdio and refuses
 * texts it would mishandle. ScanTocFiles does the parsing and gives byte offsets, which
 * ResolveTocFileNames uses to splice in the folder and cut out SWAP. Load runs the scanner on the
 * original text for tracks and files, and on the rewritten text for the paths to be opened.
 * OpenCopy then writes the rewritten text to a temporary file, so Load has to succeed first.
 */
#include "tocpaths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "imagefile.h"

namespace qm::engine {
namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

constexpr size_t kMaxTocLine = 4000;

bool EndsWithWav(const std::string& name) {
  // A shorter name would make the subtraction below wrap.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

std::vector<TocFileRef> ScanTocFiles(const std::string& text, std::vector<TocTrack>* tracks) {
  std::vector<TocFileRef> files;
  size_t track = 0;
  size_t i = 0;
  size_t line = 1, lineCountedTo = 0;  // the newlines before lineCountedTo, plus one
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const size_t end = text.find('\n', i);
      i = end == std::string::npos ? n : end;
      continue;
    }
    if (c == '"') {  // a quoted text, in which \" does not end it; a line ends it as for libcdio
      // The loop stops on the closing quote or newline, and the step after it moves past that
      // character.
      for (++i; i < n && text[i] != '"' && text[i] != '\n'; ++i)
        if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') ++i;
      ++i;
      continue;
    }
    if (!IsWordChar(c)) {
      ++i;
      continue;
    }
    const size_t wordBegin = i;
    while (i < n && IsWordChar(text[i])) ++i;
    // Taking the whole word first keeps the FILE inside DATAFILE or MYFILE from counting as a
    // keyword.
    const std::string_view word(text.data() + wordBegin, i - wordBegin);
    if (word == "TRACK") {
      ++track;
      size_t mode = i;
      while (mode < n && (text[mode] == ' ' || text[mode] == '\t')) ++mode;
      size_t modeEnd = mode;
      while (modeEnd < n && IsWordChar(text[modeEnd])) ++modeEnd;
      if (tracks) {
        // Counts just the newlines since the previous TRACK, so a long text is not recounted from
        // its start each time.
        line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(lineCountedTo),
                                               text.begin() + static_cast<long>(wordBegin), '\n'));
        lineCountedTo = wordBegin;
        tracks->push_back({text.substr(mode, modeEnd - mode), line});
      }
      continue;
    }
    if (word != "FILE" && word != "AUDIOFILE" && word != "DATAFILE") continue;
    size_t at = i;
    while (at < n && IsBlank(text[at])) ++at;
    // At least one blank must stand between keyword and quote, and it may be a newline. Otherwise
    // scanning resumes right after the keyword.
    if (at == i || at >= n || text[at] != '"') continue;
    // Inside a file name a backslash is an ordinary character, so the first quote closes it.
    // Without a closing quote the scan stops and returns what it has found.
    const size_t close = text.find('"', at + 1);
    if (close == std::string::npos) break;
    TocFileRef ref;
    ref.name = text.substr(at + 1, close - at - 1);
    ref.track = track;
    ref.data = word == "DATAFILE";
    ref.nameBegin = at + 1;
    ref.nameEnd = close;
    size_t next = close + 1;
    while (next < n && (text[next] == ' ' || text[next] == '\t')) ++next;
    // SWAP must be a whole word on the same line as the closing quote; SWAPPED does not count.
    ref.swap = text.compare(next, 4, "SWAP") == 0 && (next + 4 >= n || !IsWordChar(text[next + 4]));
    ref.end = ref.swap ? next + 4 : close + 1;
    i = ref.end;
    files.push_back(std::move(ref));
  }
  return files;
}

std::string ResolveTocFileNames(const std::string& text, const std::string& folder) {
  if (folder.find_first_of("\"\\\n") != std::string::npos) return text;
  std::string out;
  size_t last = 0;
  for (const TocFileRef& file : ScanTocFiles(text)) {
    // The copied piece ends with the opening quote. For folder /cds, FILE "a.bin" SWAP 0 becomes
    // FILE "/cds/a.bin" 0, because last moves past SWAP.
    out.append(text, last, file.nameBegin - last);
    if (!file.name.empty() && file.name.front() != '/') out += folder + "/";
    out += file.name + "\"";
    last = file.end;
  }
  out.append(text, last, std::string::npos);
  return out;
}

bool TocAudioIsBigEndian(const TocFileRef& file) {
  // SWAP reverses the default of each kind: a.bin is big-endian and a.wav little-endian, and with
  // SWAP it is the other way round.
  return EndsWithWav(file.name) ? file.swap : !file.swap;
}

bool ResolvedToc::Load(const std::string& tocPath, std::string* why) {
  m_original = tocPath;
  std::string text;
  if (!ReadSmallFile(tocPath, kMaxSheetBytes, &text, why)) return false;
  const std::string folder =
      std::filesystem::absolute(std::filesystem::path(tocPath)).parent_path().string();
  const std::string resolved = ResolveTocFileNames(text, folder);
  // libcdio stops a line at a NUL byte and cuts lines of 4096 bytes or more in two, so it would
  // read what the scan below does not see.
  size_t line = 1;
  // The rewritten text is measured because the folder can push a line over the limit. Rewriting
  // adds and removes no newline, so line numbers fit the original too.
  for (size_t begin = 0; begin < resolved.size(); ++line) {
    size_t end = resolved.find('\n', begin);
    if (end == std::string::npos) end = resolved.size();
    if (resolved.find('\0', begin) < end) {
      *why = "line " + std::to_string(line) + ": a NUL byte";
      return false;
    }
    if (end - begin > kMaxTocLine) {
      *why = "line " + std::to_string(line) + ": longer than " + std::to_string(kMaxTocLine) +
             " characters";
      return false;
    }
    begin = end + 1;
  }
  std::vector<TocTrack> tracks;
  m_files = ScanTocFiles(text, &tracks);
  // libcdio counts such a TRACK as one more track, of a mode it makes up.
  for (const TocTrack& track : tracks) {
    if (track.mode.empty()) {
      *why = "line " + std::to_string(track.line) + ": TRACK without a mode";
      return false;
    }
  }
  // libcdio divides by a block size that such a track never gets.
  for (const TocFileRef& file : m_files) {
    // Track 0 has no entry in tracks, and the index below would wrap. Other numbers are valid,
    // since the scan adds one entry for each TRACK it counts.
    if (file.track == 0) continue;
    const bool audioTrack = tracks[file.track - 1].mode == "AUDIO";
    // Equal flags mean a mismatch: both true is a DATAFILE in an audio track, both false an audio
    // FILE in a data track.
    if (file.data == audioTrack) {
      *why = std::string(file.data ? "a DATAFILE in audio" : "an audio FILE in data") + " track " +
             std::to_string(file.track);
      return false;
    }
  }
  // libcdio would wait on a FIFO or read a device without end.
  for (const TocFileRef& file : ScanTocFiles(resolved)) {
    if (file.name == "-") continue;  // standard input, which libcdio does not read
    const int fd = OpenRegularFile(file.name, why);
    if (fd < 0) {
      *why = "data file " + file.name + ": " + *why;
      return false;
    }
    close(fd);
  }
  if (resolved != text) m_resolved = resolved;
  return true;
}

// Holds a reference to the TOC's path, so the ResolvedToc must outlive this object.
ResolvedToc::OpenCopy::OpenCopy(const ResolvedToc& toc) : m_original(toc.m_original) {
  if (toc.m_resolved.empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quillmere-toc-XXXXXX.toc").string();
  // The 4 is the length of ".toc", which mkstemps keeps while it replaces the X characters in
  // place.
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return;
  const std::string& text = toc.m_resolved;
  // A short write counts as failure: the partial file is removed and Path() falls back to the
  // original.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (written)
    m_copy = pattern;
  else
    std::remove(pattern.c_str());
}

ResolvedToc::OpenCopy::~OpenCopy() {
  if (!m_copy.empty()) std::remove(m_copy.c_str());
}

}  // namespace qm::engine
