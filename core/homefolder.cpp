/*
 * Keeps an absolute HOME as it is and otherwise fills it from the password entry of the real user
 * id.
 */
#include "homefolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qm {

namespace {

bool IsAbsolute(const char* path) {
  return path && path[0] == '/';
}

}  // namespace

bool EnsureHomeFolder(QString* why) {
  if (IsAbsolute(std::getenv("HOME"))) return true;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit. found->pw_dir points into this buffer, so it
  // must live until setenv has copied the text.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  const uid_t uid = ::getuid();
  const int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
  // A missing user gives rc 0 with found null, so both are tested.
  if (rc != 0 || !found || !IsAbsolute(found->pw_dir)) {
    *why = QStringLiteral(
               "no home folder: HOME is not set and the password database has none for user %1")
               .arg(uid);
    return false;
  }
  ::setenv("HOME", found->pw_dir, 1);
  return true;
}

}  // namespace qm
