// Helpers for the encoder tests: generated PCM, running ffprobe/ffmpeg on finished files, and a
// check that no child process was left behind.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "discfixture.h"

extern char** environ;

namespace qm::test {

constexpr uint32_t kCdBytesPerSecond = 176400;

// `seconds` of 16-bit stereo PCM of fixture track `track`.
inline std::vector<uint8_t> GeneratedPcm(double seconds, size_t track = 0) {
  const auto frames = static_cast<uint64_t>(seconds * 44100);
  std::vector<uint8_t> pcm;
  pcm.reserve(frames * 4);
  for (uint64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      const auto v = static_cast<uint16_t>(FixtureSample(track, f, ch));
      pcm.push_back(static_cast<uint8_t>(v & 0xFF));
      pcm.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  return pcm;
}

struct ToolRun {
  bool started = false;
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs a program found along PATH with an argument vector (no shell) and collects its output.
inline ToolRun RunTool(const std::vector<std::string>& argv) {
  ToolRun run;
  TempDir scratch;
  const std::string outPath = scratch.File("out"), errPath = scratch.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  run.started = true;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  const auto out = ReadFileBytes(outPath), err = ReadFileBytes(errPath);
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

// ffprobe's view of a file in its "flat" form: keys such as format.duration,
// streams.stream.0.codec_name, format.tags.title (non-alphanumerics become '_'), values unquoted.
// Empty when ffprobe fails.
inline std::map<std::string, std::string> Probe(const std::string& path) {
  std::map<std::string, std::string> fields;
  const ToolRun run = RunTool(
      {"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "flat", "-i", path});
  if (run.exitStatus != 0) return fields;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    if (end == std::string::npos) end = run.out.size();
    const std::string line = run.out.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    fields[line.substr(0, equals)] = value;
  }
  return fields;
}

inline double ProbedDuration(const std::map<std::string, std::string>& fields) {
  auto it = fields.find("format.duration");
  return it == fields.end() ? -1.0 : std::atof(it->second.c_str());
}

struct Decoded {
  bool clean = false;        // ffmpeg ended well and printed no error
  std::string errors;        // what it printed
  std::vector<uint8_t> pcm;  // 16-bit stereo at 44100 Hz
};

// The whole file decoded by ffmpeg.
inline Decoded Decode(const std::string& path) {
  TempDir scratch;
  const std::string raw = scratch.File("decoded.raw");
  const ToolRun run = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le",
                               "-ac", "2", "-ar", "44100", raw});
  Decoded decoded;
  decoded.clean = run.exitStatus == 0 && run.err.empty();
  decoded.errors = run.err;
  if (run.exitStatus == 0) decoded.pcm = ReadFileBytes(raw);
  return decoded;
}

// True when this process has no child left, running or unreaped.
inline bool NoChildren() {
  errno = 0;
  return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace qm::test
