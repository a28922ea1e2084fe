#include "filecopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qm::tagging {

namespace {

FileCopy Failed(bool reading) {
  return {false, reading, qt_error_string(errno)};
}

// Copies as much of `from` as the kernel will, up to the size it has now. What is left goes
// through the buffer: all of it on a kernel or filesystem without the call (ENOSYS, EXDEV,
// EOPNOTSUPP, EINVAL), the rest after a call that copies nothing before the end, and after any
// other failure, which the buffered copy then meets again and puts down to its side.
void CopyInKernel(int from, int to) {
  struct stat info {};
  if (::fstat(from, &info) != 0) return;
  const off_t start = ::lseek(from, 0, SEEK_CUR);
  if (start < 0) return;  // a pipe
  for (off_t left = info.st_size - start; left > 0;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    left -= n;
  }
}

FileCopy CopyThroughBuffer(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(true);
    if (n == 0) return {true, false, {}};
    for (ssize_t put = 0; put < n;) {
      const ssize_t w = ::write(to, buffer + put, size_t(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return Failed(false);
      put += w;
    }
  }
}

}  // namespace

FileCopy CopyFileContents(int from, int to) {
  CopyInKernel(from, to);
  return CopyThroughBuffer(from, to);  // to the end, however far the kernel got
}

}  // namespace qm::tagging
