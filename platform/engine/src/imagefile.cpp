/*
 * Opens a path, checks the resulting descriptor rather than the path, so that the file examined is
 * the one later read, and loads small files whole through the same check.
 */
#include "imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::engine {

int OpenRegularFile(const std::string& path, std::string* why) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *why = std::string("cannot open: ") + std::strerror(errno);
    return -1;
  }
  // Zeroed, so that a failed fstat does not look like a folder and gives the second message below.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string* text, std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return false;
  text->clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::string("cannot read: ") + std::strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    // Tested before appending, so the text never grows past the limit; a file of exactly maxBytes
    // still passes. After a failure here the text keeps what was read so far.
    if (text->size() + static_cast<size_t>(got) > maxBytes) {
      *why = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
      ok = false;
      break;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

}  // namespace qm::engine
