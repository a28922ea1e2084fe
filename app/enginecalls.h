// The engine functions that the window's own sequences call, as replaceable functions so that
// tests can watch the start-up and shut-down orders and feed engine failures.
#pragma once

#include <functional>

#include "bass.h"

namespace qm {

struct EngineCalls {
  std::function<BOOL(int device, DWORD freq, DWORD flags, void* win, const void* clsid)> Init;
  std::function<int()> ErrorGetCode;
  std::function<int()> GetVolume;
  std::function<BOOL(DWORD drive, DWORD action)> CdDoor;
  std::function<BOOL()> Stop;
  std::function<BOOL()> Free;

  // The real engine.
  static EngineCalls Real();
};

}  // namespace qm
