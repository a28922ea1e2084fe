// libcdio resolves the data files named in a cdrdao TOC against the current directory, not the
// TOC's own folder, so an image opened from anywhere else loses its audio. The program changes its
// current directory at start-up, which makes this the common case. The TOC is also checked before
// libcdio sees it: its size, its data files, and the byte order of each track's audio.
#pragma once

#include <string>
#include <vector>

namespace qm::engine {

// A file statement of a TOC: FILE, AUDIOFILE or DATAFILE with its quoted name.
struct TocFileRef {
  std::string name;                   // as written
  size_t track = 0;                   // the TRACK it belongs to, 1-based; 0 before the first TRACK
  bool data = false;                  // DATAFILE
  bool swap = false;                  // SWAP follows the name: the raw samples are little-endian
  size_t nameBegin = 0, nameEnd = 0;  // where the name lies in the text, between its quotes
  size_t end = 0;                     // just after the closing quote, or after SWAP
};

// A TRACK statement of a TOC.
struct TocTrack {
  std::string mode;  // the word after TRACK on its line (AUDIO, MODE1...); "" when there is none
  size_t line = 0;   // 1-based
};

// Every file statement, in order. Comments ("//" to the end of the line) and quoted texts are
// skipped; a keyword counts only as a whole word.
// With `tracks`, every TRACK statement is given too.
std::vector<TocFileRef> ScanTocFiles(const std::string& text,
                                     std::vector<TocTrack>* tracks = nullptr);

// The TOC text with every relative name after FILE, AUDIOFILE or DATAFILE prefixed by `folder`
// and a slash, and every SWAP after a name taken out (libcdio refuses it; the program swaps the
// samples itself). The text is left alone when the folder holds a character the TOC syntax would
// need to escape.
std::string ResolveTocFileNames(const std::string& text, const std::string& folder);

// Whether an audio file statement's samples are big-endian: cdrdao reads raw files as big-endian
// (MSB first) unless SWAP is given, and files whose names end in ".wav" as WAVE files, which are
// little-endian.
bool TocAudioIsBigEndian(const TocFileRef& file);

// A TOC file with its relative data file names made absolute (against the TOC's folder). The
// text is kept in memory; a file of it exists only while libcdio opens it (OpenCopy), so a
// killed program leaves none behind.
class ResolvedToc {
 public:
  ResolvedToc() = default;
  ResolvedToc(const ResolvedToc&) = delete;
  ResolvedToc& operator=(const ResolvedToc&) = delete;

  // Reads the TOC (a regular file of at most 1 MiB) and checks that every TRACK has its mode and
  // every data file it names is a regular file. False with the reason otherwise.
  bool Load(const std::string& tocPath, std::string* why);

  const std::vector<TocFileRef>& Files() const { return m_files; }

  // A temporary copy for one open, removed when the object goes. Path() is the copy, or the
  // original TOC when nothing needed rewriting or the copy could not be made.
  class OpenCopy {
   public:
    explicit OpenCopy(const ResolvedToc& toc);
    ~OpenCopy();
    OpenCopy(const OpenCopy&) = delete;
    OpenCopy& operator=(const OpenCopy&) = delete;
    const std::string& Path() const { return m_copy.empty() ? m_original : m_copy; }

   private:
    const std::string& m_original;
    std::string m_copy;
  };

 private:
  std::string m_original;
  std::string m_resolved;  // empty when the original needs no rewriting
  std::vector<TocFileRef> m_files;
};

}  // namespace qm::engine
