// BASS_CD_StreamCreate: a stream on one audio track of a drive.
#include "cddrive.h"
#include "engine.h"
#include "enginecore.h"

using namespace qm::engine;

namespace {

// Finds the track's length in sectors; false with an error code when it cannot be streamed.
bool AudioTrackSectors(CdDrive& drive, DWORD track, uint32_t* sectors, int* error) {
  std::vector<TrackEntry> toc;
  if (!drive.ReadToc(toc, error)) return false;
  if (track >= toc.size()) {
    *error = BASS_ERROR_CDTRACK;
    return false;
  }
  if (!toc[track].audio) {
    *error = BASS_ERROR_NOTAUDIO;
    return false;
  }
  *sectors = toc[track].sectors;
  return true;
}

}  // namespace

extern "C" HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags) {
  Engine& engine = Engine::Get();
  // The drive is read without engine locks held: a physical drive may take seconds to answer.
  const uint64_t generation = engine.InitGeneration();
  if (!engine.Initialised()) return Fail(BASS_ERROR_INIT, HSTREAM{0});
  CdDrive* cd = GetDrive(drive);
  if (!cd) return Fail(BASS_ERROR_DEVICE, HSTREAM{0});
  int error = BASS_ERROR_UNKNOWN;
  uint32_t sectors = 0;
  if (!AudioTrackSectors(*cd, track, &sectors, &error)) return Fail(error, HSTREAM{0});
  error = BASS_ERROR_UNKNOWN;
  std::unique_ptr<SectorSource> source = cd->OpenTrack(track, &error);
  if (!source) return Fail(error, HSTREAM{0});
  const HSTREAM handle = CreateSourceStream(std::move(source), sectors, flags, generation, &error);
  return handle ? Fail(BASS_OK, handle) : Fail(error, HSTREAM{0});
}
