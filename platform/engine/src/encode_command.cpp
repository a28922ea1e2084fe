/*
 * Splits a command line into arguments and resolves a program name to the path of an executable
 * regular file. A name with a slash is tested as it stands; any other is looked for in the running
 * program's own folder, then along PATH, and the first match wins.
 */
#include "encode_command.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace qm::engine {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  // Folders usually pass X_OK too, so the regular-file test keeps them out.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  std::string own = OwnFolder();
  if (!own.empty()) folders.push_back(own);
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= keeps a trailing empty entry: "/bin:" gives "/bin" and then ".".
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    folders.push_back(folder.empty() ? "." : folder);  // an empty entry is the current folder
    start = end + 1;
  }
  return folders;
}

std::string FindExact(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  for (const std::string& folder : SearchFolders()) {
    std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      // Quotes are dropped and may open inside a word: a"b c"d gives the one argument ab cd, and a
      // bare "" an empty argument.
      quoted = !quoted;
      inArgument = true;
    } else if (IsBlank(c) && !quoted) {
      if (inArgument) args.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(std::move(current));
  return args;
}

std::string OwnFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the string.
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  std::string found = FindExact(name);
  constexpr size_t kExe = 4;
  // The full name goes first; only then does "tool.EXE" become "tool", and a bare ".exe" is never
  // cut to nothing.
  if (found.empty() && name.size() > kExe &&
      ::strcasecmp(name.c_str() + name.size() - kExe, ".exe") == 0) {
    found = FindExact(name.substr(0, name.size() - kExe));
  }
  return found;
}

}  // namespace qm::engine
