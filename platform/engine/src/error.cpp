/*
 * Keeps one error code per thread, so threads never overwrite each other's.
 */
#include "enginecore.h"

namespace qm::engine {
namespace {
thread_local int t_lastError = BASS_OK;
}

void SetError(int code) {
  t_lastError = code;
}

}  // namespace qm::engine

extern "C" int BASS_ErrorGetCode(void) {
  return qm::engine::t_lastError;
}
