#include "tocpaths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace qm::engine {

std::string ResolveTocFileNames(const std::string& text, const std::string& folder) {
  if (folder.find_first_of("\"\\\n") != std::string::npos) return text;
  static const std::regex kFileName(R"(\b(AUDIOFILE|DATAFILE|FILE)(\s+)\"([^\"]*)\")");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), kFileName), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    std::string name = m[3].str();
    if (!name.empty() && name.front() != '/') name = folder + "/" + name;
    out += m[1].str() + m[2].str() + "\"" + name + "\"";
    last = m[0].second;
  }
  out.append(last, text.cend());
  return out;
}

ResolvedToc::ResolvedToc(const std::string& tocPath) : m_original(tocPath) {
  std::ifstream in(tocPath, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string folder =
      std::filesystem::absolute(std::filesystem::path(tocPath)).parent_path().string();
  std::string resolved = ResolveTocFileNames(text.str(), folder);
  if (resolved != text.str()) m_resolved = std::move(resolved);
}

ResolvedToc::OpenCopy::OpenCopy(const ResolvedToc& toc) : m_original(toc.m_original) {
  if (toc.m_resolved.empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quillmere-toc-XXXXXX.toc").string();
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return;
  const std::string& text = toc.m_resolved;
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
