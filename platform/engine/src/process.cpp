#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

extern char** environ;

namespace qm::engine {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  return std::exchange(m_fd, -1);
}

void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);  // close() is never retried on Linux: the fd is gone either way
  m_fd = fd;
}

namespace {

// A larger pipe lets the decoder run further ahead of the encoder; the kernel may refuse it.
constexpr int kPipeBytes = 1 << 20;
// A full pipe is looked at again when the child, reading at the pace seen so far, will have taken
// half of it; within these bounds, so a child that speeds up or stalls is seen soon enough.
constexpr int kRefillMinSliceMs = 2;
constexpr int kRefillMaxSliceMs = 40;

// posix_spawn's attributes, freed on every path.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&m_attr);
    posix_spawn_file_actions_init(&m_actions);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attr);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with no blocked signals and SIGPIPE at its default, whatever the program
  // set for itself. It runs in a process group of its own, so a terminal's Ctrl-C reaches the
  // program only, which then ends the encoder's input cleanly (the file stays valid).
  int Prepare(int inputFd) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    int rc = posix_spawnattr_setsigmask(&m_attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&m_attr, &pipeOnly);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&m_attr, 0);
    if (rc == 0)
      rc = posix_spawnattr_setflags(
          &m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&m_actions, inputFd, STDIN_FILENO);
    if (rc == 0)
      rc = posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // No other descriptor of the program reaches the encoder: an inherited write end of another
    // encoder's pipe would keep that encoder from ever seeing the end of its input.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
    return rc;
  }
  const posix_spawnattr_t* Attr() const { return &m_attr; }
  const posix_spawn_file_actions_t* Actions() const { return &m_actions; }

 private:
  posix_spawnattr_t m_attr;
  posix_spawn_file_actions_t m_actions;
};

// Keeps SIGPIPE blocked on the calling thread for one write, and swallows the SIGPIPE that the
// write raised, so a dead child can never end the program; other threads are not affected.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
  }
  ~SigpipeGuard() {
    if (m_raised && !m_wasPending) {
      const timespec zero{0, 0};
      while (sigtimedwait(&m_pipe, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  void Raised() { m_raised = true; }

 private:
  sigset_t m_pipe;
  sigset_t m_old;
  bool m_wasPending = false;
  bool m_raised = false;
};

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// How long the child will take to read the pipe down to `half`, at the pace it read from `first`
// bytes at `start` to `unread` bytes now.
int RefillSliceMs(size_t first, size_t unread, Clock::time_point start, size_t half) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (unread >= first || ms <= 0) return kRefillMinSliceMs;
  const double bytesPerMs = double(first - unread) / ms;
  const double wait = double(unread - half) / bytesPerMs;
  return static_cast<int>(std::clamp<double>(wait, kRefillMinSliceMs, kRefillMaxSliceMs));
}

// Reaps the child if it has ended within `waitMs`; false while it still runs. Polls, since a
// blocking waitpid could not be given a time limit.
bool ReapWithin(pid_t pid, int waitMs, int* status) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const pid_t got = ::waitpid(pid, status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno != EINTR) {
      *status = -1;  // reaped elsewhere: the outcome is unknown
      return true;
    }
    if (Clock::now() >= deadline) return false;
    const timespec slice{0, 5 * 1000 * 1000};
    ::nanosleep(&slice, nullptr);
  }
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& argv,
                         ChildProcess* child, int* error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = errno;
    return false;
  }
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  ::fcntl(writeEnd.Get(), F_SETPIPE_SZ, kPipeBytes);
  const int pipeBytes = ::fcntl(writeEnd.Get(), F_GETPIPE_SZ);
  ::fcntl(writeEnd.Get(), F_SETFL, ::fcntl(writeEnd.Get(), F_GETFL) | O_NONBLOCK);

  SpawnAttributes attributes;
  int rc = attributes.Prepare(readEnd.Get());
  if (rc != 0) {
    *error = rc;
    return false;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // glibc's posix_spawn reports a failed exec through its result, and the child is reaped.
  rc = ::posix_spawn(&pid, program.c_str(), attributes.Actions(), attributes.Attr(), args.data(),
                     environ);
  if (rc != 0) {
    *error = rc;
    return false;
  }
  ChildProcess started;
  started.m_pid = pid;
  started.m_input = std::move(writeEnd);
  started.m_pipeBytes = pipeBytes > 0 ? static_cast<size_t>(pipeBytes) : 0;
  *child = std::move(started);
  return true;
}

ChildProcess::~ChildProcess() {
  if (Running()) Finish(0);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_input(std::move(other.m_input)),
      m_pid(std::exchange(other.m_pid, -1)),
      m_pipeBytes(other.m_pipeBytes) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (Running()) Finish(0);
    m_input = std::move(other.m_input);
    m_pid = std::exchange(other.m_pid, -1);
    m_pipeBytes = other.m_pipeBytes;
  }
  return *this;
}

bool ChildProcess::WriteSome(const void* data, size_t bytes, int waitMs, size_t* written,
                             int* error) {
  if (!m_input.Valid()) {
    *error = EBADF;
    return false;
  }
  SigpipeGuard guard;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  const char* next = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(m_input.Get(), next, bytes);
    if (n > 0) {
      next += n;
      bytes -= static_cast<size_t>(n);
      *written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      *error = errno;
      if (errno == EPIPE) guard.Raised();
      return false;
    }
    if (!WaitForRoom(deadline)) return true;
  }
  return true;
}

// The pipe is full: waits for room, but only as long as allowed, and never past a signal. The
// child reads a page at a time; refilling the pipe at each page would cost two context switches
// per 4 KB, a good part of an encoder's time. So the wait lasts until the child has taken half
// of the pipe, which still holds tens of milliseconds of audio for it. True when writing can go on
// (or will report the child gone).
bool ChildProcess::WaitForRoom(Clock::time_point deadline) {
  const size_t half = m_pipeBytes / 2;
  const Clock::time_point start = Clock::now();
  size_t first = 0;
  for (bool looked = false;; looked = true) {
    const int left = MsLeft(deadline);
    if (left == 0) return false;
    pollfd room{m_input.Get(), POLLOUT, 0};
    if (::poll(&room, 1, left) <= 0) return false;
    const size_t unread = Unread();
    if ((room.revents & (POLLERR | POLLHUP)) != 0 || unread <= half) return true;
    if (!looked) first = unread;
    const timespec slice{0, std::min(left, RefillSliceMs(first, unread, start, half)) * 1000000L};
    if (::nanosleep(&slice, nullptr) != 0) return false;  // a signal
  }
}

size_t ChildProcess::Unread() const {
  int bytes = 0;
  if (!m_input.Valid() || ::ioctl(m_input.Get(), FIONREAD, &bytes) != 0 || bytes < 0) return 0;
  return static_cast<size_t>(bytes);
}

bool ChildProcess::ReaderGone() const {
  if (!m_input.Valid()) return true;
  pollfd state{m_input.Get(), POLLOUT, 0};
  return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLERR | POLLHUP)) != 0;
}

ChildExit ChildProcess::Finish(int waitMs, int graceMs) {
  ChildExit result;
  m_input.Reset();
  if (!Running()) return result;
  int status = 0;
  if (!ReapWithin(m_pid, waitMs, &status)) {
    result.terminated = true;
    ::kill(m_pid, SIGTERM);
    if (!ReapWithin(m_pid, graceMs, &status)) {
      ::kill(m_pid, SIGKILL);
      status = -1;
      while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  m_pid = -1;
  if (status == -1) return result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace qm::engine
