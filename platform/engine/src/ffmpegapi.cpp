/*
 * Opens FFmpeg's shared libraries at run time and fills one table of function pointers from them.
 * LoadFfmpeg does the work on its first call and keeps the result. Ff hands out the table, which
 * may still hold null pointers until loading has succeeded.
 */
#include "ffmpegapi.h"

#include <dlfcn.h>

#include <mutex>

#include "enginelog.h"

namespace qm::engine {

namespace {

// The major versions come from the headers, so the libraries match the declarations the pointer
// types are taken from.
#define QM_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)
// In dependency order, each after the libraries it needs.
constexpr const char* kLibraries[] = {
    QM_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    QM_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    QM_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    QM_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef QM_SONAME

FfmpegApi g_api;

// The handles stay open for the rest of the run: the functions are used until its end.
bool Load() {
  void* handles[std::size(kLibraries)] = {};
  for (size_t i = 0; i < std::size(kLibraries); ++i) {
    handles[i] = ::dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = ::dlerror();
      EngineWarning("WMA is not available: %s", why ? why : kLibraries[i]);
      return false;
    }
  }
  auto find = [&handles](const char* name) -> void* {
    for (void* handle : handles)
      if (void* symbol = ::dlsym(handle, name)) return symbol;
    EngineWarning("WMA is not available: FFmpeg has no function %s", name);
    return nullptr;
  };
  // The search goes on after a missing function, so a single run reports every missing name.
  bool complete = true;
#define QM_FFMPEG_FIND(name)                                        \
  g_api.name = reinterpret_cast<decltype(g_api.name)>(find(#name)); \
  complete = complete && g_api.name != nullptr;
  QM_FFMPEG_FUNCTIONS(QM_FFMPEG_FIND)
#undef QM_FFMPEG_FIND
  return complete;
}

}  // namespace

bool LoadFfmpeg() {
  static std::once_flag once;
  static bool loaded = false;
  // Callers on other threads wait here until the first has finished; a failure is remembered too,
  // not retried.
  std::call_once(once, [] { loaded = Load(); });
  return loaded;
}

const FfmpegApi& Ff() {
  return g_api;
}

}  // namespace qm::engine
