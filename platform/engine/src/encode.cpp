// External encoders attached to channels.
//
// Threads: EncodersFeed runs on whichever thread reads the channel, BASS_Encode_Write on the
// thread that calls it; BASS_Encode_Stop and EncodersChannelFreed may run on another. The registry
// lock only guards the tables and is never held while writing to, or waiting for, a process; each
// encoder has its own lock for that.
//
// Error codes: BASS_Encode_Start(Argv) gives BASS_ERROR_HANDLE for a channel that is not live,
// BASS_ERROR_ILLPARAM for an empty command, BASS_ERROR_NOTAVAIL when an ENCODEPROC is given
// (encoder output is not passed back), BASS_ERROR_FORMAT for a channel without samples,
// BASS_ERROR_FILEOPEN when the program is not found or cannot be executed. BASS_Encode_Stop
// gives BASS_ERROR_HANDLE when the channel has no encoder, BASS_ERROR_TIMEOUT when an encoder
// had to be ended (it stopped taking data, or did not exit in time), and BASS_ERROR_CREATE when
// an encoder failed otherwise: it did not take all the data, it was killed, or it exited with a
// non-zero status. BASS_Encode_Write gives BASS_ERROR_HANDLE when the channel has no encoder and
// BASS_ERROR_CREATE when an encoder takes no more data.
//
// No call waits on a process without a time limit: a block the encoder does not take at once
// waits in the encoder, and BASS_ChannelGetData reads nothing more until it is taken.
// BASS_Encode_Write waits until it is taken, or until a stalled encoder has been ended, or until
// BASS_Encode_Interrupt (from any thread) says a stop is coming.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "encode_command.h"
#include "encode_internal.h"
#include "encode_process.h"
#include "enginecore.h"

namespace qm::engine {

namespace {

using EncoderList = std::vector<std::shared_ptr<ExternalEncoder>>;

// Encoders of freed channels, kept so that a later BASS_Encode_Stop can report how they ended
// (an auto-free stream is freed when it ends, before the program stops its encoders, maybe on
// another thread and still waiting for them); a few are enough, as each is collected at once.
constexpr size_t kKeptFreed = 32;

class EncoderRegistry {
 public:
  DWORD Add(DWORD channel, std::shared_ptr<ExternalEncoder> encoder) {
    std::lock_guard lock(m_mutex);
    TakeFreedLocked(channel);
    m_encoders[channel].push_back(std::move(encoder));
    if (++m_lastHandle == 0) ++m_lastHandle;
    return m_lastHandle;
  }

  EncoderList Of(DWORD channel) {
    std::lock_guard lock(m_mutex);
    auto it = m_encoders.find(channel);
    return it == m_encoders.end() ? EncoderList() : it->second;
  }

  EncoderList Take(DWORD channel) {
    std::lock_guard lock(m_mutex);
    auto it = m_encoders.find(channel);
    if (it == m_encoders.end()) return {};
    EncoderList taken = std::move(it->second);
    m_encoders.erase(it);
    return taken;
  }

  // Takes the live encoders of a freed channel and keeps them for a later BASS_Encode_Stop.
  EncoderList TakeForFreed(DWORD channel) {
    EncoderList taken = Take(channel);
    if (taken.empty()) return taken;
    std::lock_guard lock(m_mutex);
    TakeFreedLocked(channel);
    if (m_freed.size() == kKeptFreed) m_freed.erase(m_freed.begin());
    m_freed.emplace_back(channel, taken);
    return taken;
  }

  EncoderList TakeFreed(DWORD channel) {
    std::lock_guard lock(m_mutex);
    return TakeFreedLocked(channel);
  }

 private:
  EncoderList TakeFreedLocked(DWORD channel) {
    auto it = std::find_if(m_freed.begin(), m_freed.end(),
                           [channel](const auto& entry) { return entry.first == channel; });
    if (it == m_freed.end()) return {};
    EncoderList taken = std::move(it->second);
    m_freed.erase(it);
    return taken;
  }

  std::mutex m_mutex;
  std::unordered_map<DWORD, EncoderList> m_encoders;
  std::vector<std::pair<DWORD, EncoderList>> m_freed;
  DWORD m_lastHandle = 0;
};

EncoderRegistry& Registry() {
  static EncoderRegistry registry;
  return registry;
}

// Finishes every encoder (each one, even after a failure); true when all succeeded. An encoder
// that another thread is finishing is waited for, and its result reused.
bool FinishAll(const EncoderList& encoders, FinishMode mode) {
  bool success = true;
  for (const auto& encoder : encoders) success = encoder->Finish(mode) && success;
  return success;
}

bool AnyTerminated(const EncoderList& encoders) {
  return std::any_of(encoders.begin(), encoders.end(),
                     [](const auto& encoder) { return encoder->Terminated(); });
}

std::string ChildName(const std::string& given, const std::string& program) {
  if (given.find('/') != std::string::npos) return given;
  return program.substr(program.rfind('/') + 1);
}

}  // namespace

HENCODE StartChannelEncoder(DWORD channel, const BASS_CHANNELINFO& format,
                            const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return Fail(BASS_ERROR_ILLPARAM, HENCODE{0});
  if (format.freq == 0 || format.chans == 0) return Fail(BASS_ERROR_FORMAT, HENCODE{0});
  const std::string program = FindProgram(argv.front());
  if (program.empty()) return Fail(BASS_ERROR_FILEOPEN, HENCODE{0});
  std::vector<std::string> childArgv = argv;
  childArgv.front() = ChildName(argv.front(), program);
  auto encoder = std::make_shared<ExternalEncoder>();
  int errorCode = BASS_OK;
  if (!encoder->Start(program, childArgv, format, &errorCode)) return Fail(errorCode, HENCODE{0});
  const HENCODE handle = Registry().Add(channel, std::move(encoder));
  SetError(BASS_OK);
  return handle;
}

void EncodersFeed(DWORD channel, const void* data, DWORD bytes) {
  if (bytes == 0 || data == nullptr) return;
  for (const auto& encoder : Registry().Of(channel)) encoder->Feed(data, bytes);
}

bool EncodersReady(DWORD channel) {
  bool ready = true;
  for (const auto& encoder : Registry().Of(channel)) ready = encoder->Ready() && ready;
  return ready;
}

void EncodersChannelFreed(DWORD channel, bool complete) {
  FinishAll(Registry().TakeForFreed(channel), complete ? FinishMode::Complete : FinishMode::Stop);
}

}  // namespace qm::engine

using namespace qm::engine;

extern "C" HENCODE BASS_Encode_StartArgv(DWORD handle, const char* const* argv, DWORD /*flags*/,
                                         ENCODEPROC* proc, void* /*user*/) {
  if (argv == nullptr || argv[0] == nullptr) return Fail(BASS_ERROR_ILLPARAM, HENCODE{0});
  if (proc != nullptr) return Fail(BASS_ERROR_NOTAVAIL, HENCODE{0});
  BASS_CHANNELINFO format{};
  if (!ChannelFormat(handle, &format)) return Fail(BASS_ERROR_HANDLE, HENCODE{0});
  std::vector<std::string> args;
  for (const char* const* arg = argv; *arg != nullptr; ++arg) args.emplace_back(*arg);
  return StartChannelEncoder(handle, format, args);
}

extern "C" HENCODE BASS_Encode_Start(DWORD handle, const char* cmdline, DWORD flags,
                                     ENCODEPROC* proc, void* user) {
  if (cmdline == nullptr) return Fail(BASS_ERROR_ILLPARAM, HENCODE{0});
  const std::vector<std::string> args = SplitCommandLine(cmdline);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return BASS_Encode_StartArgv(handle, argv.data(), flags, proc, user);
}

extern "C" BOOL BASS_Encode_Write(DWORD handle, const void* buffer, DWORD length) {
  if (buffer == nullptr && length > 0) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  const EncoderList encoders = Registry().Of(handle);
  if (encoders.empty()) return Fail(BASS_ERROR_HANDLE, FALSE);
  bool allTook = true;
  for (const auto& encoder : encoders) {
    encoder->Feed(buffer, length);
    while (!encoder->Ready() && !encoder->Interrupted()) {
    }
    allTook = !encoder->Failed() && allTook;
  }
  return allTook ? Fail(BASS_OK, TRUE) : Fail(BASS_ERROR_CREATE, FALSE);
}

extern "C" BOOL BASS_Encode_Interrupt(DWORD handle) {
  const EncoderList encoders = Registry().Of(handle);
  if (encoders.empty()) return Fail(BASS_ERROR_HANDLE, FALSE);
  for (const auto& encoder : encoders) encoder->Interrupt();
  return Fail(BASS_OK, TRUE);
}

namespace {

// The end of the encoders of the calling thread's last BASS_Encode_Stop.
thread_local std::optional<BASS_ENCODE_EXIT> t_lastExit;

BASS_ENCODE_EXIT ExitOf(ExternalEncoder& encoder) {
  const ChildExit exit = encoder.Exit();
  return {exit.exited, exit.status, exit.signal, exit.terminated, encoder.TookAll()};
}

}  // namespace

extern "C" BOOL BASS_Encode_Stop(DWORD handle) {
  t_lastExit.reset();
  EncoderList encoders = Registry().Take(handle);
  if (encoders.empty()) encoders = Registry().TakeFreed(handle);
  if (encoders.empty()) return Fail(BASS_ERROR_HANDLE, FALSE);
  // An interrupt announced a stop: the encoders get the stop's moment, whatever the channel.
  const bool interrupted = std::any_of(encoders.begin(), encoders.end(),
                                       [](const auto& encoder) { return encoder->Interrupted(); });
  const FinishMode mode =
      ChannelEnded(handle) && !interrupted ? FinishMode::Complete : FinishMode::Stop;
  const bool finished = FinishAll(encoders, mode);
  t_lastExit = ExitOf(*encoders.front());
  for (const auto& encoder : encoders) {
    const BASS_ENCODE_EXIT exit = ExitOf(*encoder);
    if (!exit.tookAll || !exit.exited || exit.status != 0) {
      t_lastExit = exit;
      break;
    }
  }
  if (finished) return Fail(BASS_OK, TRUE);
  return Fail(AnyTerminated(encoders) ? BASS_ERROR_TIMEOUT : BASS_ERROR_CREATE, FALSE);
}

extern "C" BOOL BASS_Encode_GetExit(BASS_ENCODE_EXIT* exit) {
  if (exit == nullptr) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  if (!t_lastExit) return Fail(BASS_ERROR_HANDLE, FALSE);
  *exit = *t_lastExit;
  return Fail(BASS_OK, TRUE);
}
