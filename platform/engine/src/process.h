// Child processes fed through a pipe on their standard input, started without a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qm::engine {

// Owns one file descriptor; closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int m_fd = -1;
};

// How a child process ended.
struct ChildExit {
  bool exited = false;  // ended by exit(); else killed by `signal`
  int status = 0;       // exit status when `exited`
  int signal = 0;
  bool terminated = false;  // this program had to end it
  bool Success() const { return exited && status == 0; }
};

// How long a child gets after SIGTERM before SIGKILL.
constexpr int kTerminateGraceMs = 2000;

// A running child whose standard input is the write end of a pipe. Its standard output goes to
// /dev/null (the encoders write their files themselves); its standard error is the program's.
// Writes never wait longer than asked, so a child that stops reading cannot hold the caller.
// The destructor ends the child and reaps it, so no zombie is ever left behind.
class ChildProcess {
 public:
  // Starts `program` (a path) with `argv` (argv[0] included). False with `error` set to an errno
  // value when the pipe cannot be made or the program cannot be executed.
  static bool Start(const std::string& program, const std::vector<std::string>& argv,
                    ChildProcess* child, int* error);

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Running() const { return m_pid > 0; }
  // Writes as much as the child takes within `waitMs` (0: what fits at once) and adds the count
  // to `written`. A signal ends the wait early. A child that closed its input (or died) gives
  // false with EPIPE in `error`; SIGPIPE never reaches the program for it.
  bool WriteSome(const void* data, size_t bytes, int waitMs, size_t* written, int* error);
  // Bytes written but not yet read by the child; 0 once the input is closed.
  size_t Unread() const;
  // The child no longer has its input open (it closed it, or ended): nothing more reaches it.
  bool ReaderGone() const;
  // Closes the input (the child sees the end of its data) and waits up to `waitMs` for the
  // child to end; then sends SIGTERM, and SIGKILL after `graceMs`.
  ChildExit Finish(int waitMs, int graceMs = kTerminateGraceMs);

 private:
  bool WaitForRoom(std::chrono::steady_clock::time_point deadline);

  UniqueFd m_input;
  pid_t m_pid = -1;
  size_t m_pipeBytes = 0;  // the input pipe's capacity
};

}  // namespace qm::engine
