// libcdio resolves the data files named in a cdrdao TOC against the current directory, not the
// TOC's own folder, so an image opened from anywhere else loses its audio. The program changes its
// current directory at start-up, which makes this the common case.
#pragma once

#include <string>

namespace qm::engine {

// A TOC file with its relative data file names made absolute (against the TOC's folder). The
// text is kept in memory; a file of it exists only while libcdio opens it (OpenCopy), so a
// killed program leaves none behind.
class ResolvedToc {
 public:
  explicit ResolvedToc(const std::string& tocPath);
  ResolvedToc(const ResolvedToc&) = delete;
  ResolvedToc& operator=(const ResolvedToc&) = delete;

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
};

// The TOC text with every relative name after FILE, AUDIOFILE or DATAFILE prefixed by `folder`
// and a slash. Names are left alone when the folder holds a character the TOC syntax would need
// to escape.
std::string ResolveTocFileNames(const std::string& text, const std::string& folder);

}  // namespace qm::engine
