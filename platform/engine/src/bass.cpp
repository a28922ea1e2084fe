// The engine's exported set-up functions: output initialisation and configuration.
#include <atomic>

#include "engine.h"
#include "enginecore.h"

using qm::engine::Engine;
using qm::engine::Fail;
using qm::engine::SetError;

namespace {

// The output's master volume; the engine offers no way to change it.
constexpr int kMasterVolume = 100;

// Kept for callers that read it back; mixing is in 16-bit integers either way.
std::atomic<DWORD> g_floatDsp{0};

BOOL Result(int code) {
  SetError(code);
  return code == BASS_OK ? TRUE : FALSE;
}

}  // namespace

extern "C" {

BOOL BASS_Init(int device, DWORD, DWORD, void*, const void*) {
  return Result(Engine::Get().Init(device));
}

BOOL BASS_Stop(void) {
  return Result(Engine::Get().Stop());
}

BOOL BASS_Free(void) {
  return Result(Engine::Get().Free());
}

DWORD BASS_SetConfig(DWORD option, DWORD value) {
  if (option != BASS_CONFIG_FLOATDSP) return Fail(BASS_ERROR_ILLPARAM, static_cast<DWORD>(-1));
  g_floatDsp = value;
  SetError(BASS_OK);
  return value;
}

int BASS_GetVolume(void) {
  if (!Engine::Get().Initialised()) return Fail(BASS_ERROR_INIT, -1);
  SetError(BASS_OK);
  return kMasterVolume;
}

}  // extern "C"
