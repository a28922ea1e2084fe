// libcdio resolves the data files named in a cdrdao TOC against the current directory, not the
// TOC's own folder, so an image opened from anywhere else loses its audio. The program changes its
// current directory at start-up, which makes this the common case.
#pragma once

#include <string>

namespace qm::engine {

// A copy of a TOC file whose relative data file names are made absolute (against the TOC's
// folder); the copy is removed when the object goes. Path() is the copy, or the original TOC when
// nothing needed rewriting or the copy could not be made.
class ResolvedToc {
 public:
  explicit ResolvedToc(const std::string& tocPath);
  ~ResolvedToc();
  ResolvedToc(const ResolvedToc&) = delete;
  ResolvedToc& operator=(const ResolvedToc&) = delete;

  const std::string& Path() const { return m_copy.empty() ? m_original : m_copy; }

 private:
  std::string m_original;
  std::string m_copy;
};

// The TOC text with every relative name after FILE, AUDIOFILE or DATAFILE prefixed by `folder`
// and a slash. Names are left alone when the folder holds a character the TOC syntax would need
// to escape.
std::string ResolveTocFileNames(const std::string& text, const std::string& folder);

}  // namespace qm::engine
