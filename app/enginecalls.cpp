/*
 * Binds each replaceable engine call directly to its BASS library function, with no wrapping or
 * added checks.
 */
#include "enginecalls.h"

namespace qm {

EngineCalls EngineCalls::Real() {
  EngineCalls calls;
  calls.Init = BASS_Init;
  calls.ErrorGetCode = BASS_ErrorGetCode;
  calls.GetVolume = BASS_GetVolume;
  calls.CdDoor = BASS_CD_Door;
  calls.Stop = BASS_Stop;
  calls.Free = BASS_Free;
  return calls;
}

}  // namespace qm
