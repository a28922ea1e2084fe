// BASS_CD_StreamCreate: a stream on one audio track of a drive.
#include "cddrive.h"
#include "engine.h"
#include "enginecore.h"
#include "shiftedsource.h"
#include "stream.h"

using namespace qm::engine;

namespace {

// Finds the track's length in sectors; false with an error code when it cannot be streamed.
bool AudioTrackSectors(CdDrive& drive, DWORD track, std::vector<TrackEntry>& toc, uint32_t* sectors,
                       int* error) {
  if (!drive.ReadToc(toc, error)) return false;
  TrackEntry entry;
  if (!AudioEntry(toc, track, &entry, error)) return false;
  *sectors = entry.sectors;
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
  std::vector<TrackEntry> toc;
  if (!AudioTrackSectors(*cd, track, toc, &sectors, &error)) return Fail(error, HSTREAM{0});
  error = BASS_ERROR_UNKNOWN;
  const int offset = ReadOffset(drive);
  std::unique_ptr<SectorSource> source =
      offset ? OpenShiftedTrack(*cd, std::move(toc), track, offset, &error)
             : cd->OpenTrack(track, &error);
  if (!source) return Fail(error, HSTREAM{0});
  const HSTREAM handle = CreateSourceStream(std::move(source), sectors, flags, generation, &error);
  return handle ? Fail(BASS_OK, handle) : Fail(error, HSTREAM{0});
}

extern "C" DWORD BASS_CD_StreamGetProblems(HSTREAM handle) {
  auto stream = Engine::Get().Find(handle);
  if (!stream) return Fail(BASS_ERROR_HANDLE, static_cast<DWORD>(-1));
  return Fail(BASS_OK, static_cast<DWORD>(stream->SourceIssues().size()));
}

extern "C" DWORD BASS_CD_StreamGetIssues(HSTREAM handle, BASS_CD_ISSUE* issues, DWORD max) {
  auto stream = Engine::Get().Find(handle);
  if (!stream) return Fail(BASS_ERROR_HANDLE, static_cast<DWORD>(-1));
  const std::vector<ReadIssue> all = stream->SourceIssues();
  for (DWORD i = 0; issues && i < max && i < all.size(); ++i)
    issues[i] = BASS_CD_ISSUE{all[i].sector, all[i].kind};
  return Fail(BASS_OK, static_cast<DWORD>(all.size()));
}
