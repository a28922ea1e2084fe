// The CD drive functions of the engine's C interface.
#include <algorithm>
#include <memory>
#include <vector>

#include "cddrive.h"
#include "drivelist.h"
#include "enginecore.h"
#include "shiftedsource.h"

using namespace qm::engine;

namespace {

// Turns calls that name a drive by index into calls on CdDrive objects, and their outcomes into
// return values plus the calling thread's error code. A drive function first resolves its index
// through DriveOrFail; those that need tracks then fetch the table of contents through Toc. No
// table of contents is kept here, so each such call asks the drive again. Returned texts are
// pointers into storage that the drive or KeepIdBlock holds, not copies for the caller to free.
constexpr DWORD kNoValue = static_cast<DWORD>(-1);

// The drive at `index`, or null with BASS_ERROR_DEVICE.
CdDrive* DriveOrFail(DWORD index) {
  CdDrive* drive = GetDrive(index);
  // Success clears the error code here, so callers set it again only for a later failure. Look the
  // drive up before anything that reports an error, or this overwrites it.
  SetError(drive ? BASS_OK : BASS_ERROR_DEVICE);
  return drive;
}

// The drive's table of contents, or false with the error code set.
bool Toc(CdDrive* drive, std::vector<TrackEntry>* tracks) {
  // Preset so that a ReadToc that fails without giving a code still reports a missing disc.
  int error = BASS_ERROR_NOCD;
  if (drive->ReadToc(*tracks, &error)) return true;
  SetError(error);
  return false;
}

// The sectors of hidden audio before track 1: the whole area when any of its samples is not
// zero, else 0; -1 with an error code when the area cannot be read.
int HiddenAudioSectors(CdDrive& drive, const std::vector<TrackEntry>& tracks, int* error) {
  TrackEntry area;
  if (!HiddenArea(tracks, &area)) return 0;
  std::unique_ptr<SectorSource> source = drive.OpenTrack(kHiddenTrack, error);
  if (!source) return -1;
  // 25 sectors are 58800 bytes per read. The last request may reach past the area; Read then
  // returns fewer sectors.
  constexpr uint32_t kChunk = 25;
  std::vector<uint8_t> buffer(size_t{kChunk} * kSectorBytes);
  for (uint32_t at = 0; at < area.sectors;) {
    const int got = source->Read(at, kChunk, buffer.data(), error);
    if (got < 0) return -1;
    // Without this exit, a read of 0 sectors would leave the position unchanged and the loop would
    // never end.
    if (got == 0) break;
    // Only the sectors just read are tested, because a short read leaves older bytes behind them.
    // The first non-zero byte ends the scan, so only a silent area is read to its end.
    const auto end = buffer.begin() + got * kSectorBytes;
    if (std::any_of(buffer.begin(), end, [](uint8_t b) { return b != 0; }))
      return static_cast<int>(area.sectors);
    at += static_cast<uint32_t>(got);
  }
  return 0;
}

}  // namespace

extern "C" {

const char* BASS_CD_GetDriveDescription(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d ? d->Description().c_str() : nullptr;
}

const char* BASS_CD_GetDriveName(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d ? d->Name().c_str() : nullptr;
}

DWORD BASS_CD_GetDriveLetter(DWORD drive) {
  if (!DriveOrFail(drive)) return kNoValue;
  return Fail(BASS_ERROR_NOTAVAIL, kNoValue);
}

const char* BASS_CD_GetDriveError(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d ? d->LoadError().c_str() : nullptr;
}

BOOL BASS_CD_GetInfo(DWORD drive, BASS_CD_INFO* info) {
  CdDrive* d = DriveOrFail(drive);
  if (!d) return FALSE;
  // The caller must set size to 28 (seven 4-byte fields) beforehand; GetInfo leaves that field
  // alone.
  if (!info || info->size != sizeof(BASS_CD_INFO)) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  d->GetInfo(*info);
  return TRUE;
}

BOOL BASS_CD_Door(DWORD drive, DWORD action) {
  CdDrive* d = DriveOrFail(drive);
  if (!d) return FALSE;
  int error = BASS_ERROR_UNKNOWN;
  return d->Door(action, &error) ? TRUE : Fail(error, FALSE);
}

BOOL BASS_CD_DoorIsOpen(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  // FALSE has two meanings, told apart by the error code: BASS_OK for a door that is not open,
  // BASS_ERROR_DEVICE for an unknown drive.
  return d && d->IsOpen();
}

BOOL BASS_CD_DoorIsLocked(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d && d->IsLocked();
}

BOOL BASS_CD_IsReady(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d && d->IsReady();
}

DWORD BASS_CD_GetTracks(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  std::vector<TrackEntry> tracks;
  if (!d || !Toc(d, &tracks)) return kNoValue;
  return static_cast<DWORD>(tracks.size());
}

DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track) {
  CdDrive* d = DriveOrFail(drive);
  std::vector<TrackEntry> tracks;
  if (!d || !Toc(d, &tracks)) return kNoValue;
  // Tested before the range check, which would reject 0x10000 as a track past the end.
  if (track == kHiddenTrack) {
    int error = BASS_ERROR_NOTAVAIL;
    const int sectors = HiddenAudioSectors(*d, tracks, &error);
    if (sectors < 0) return Fail(error, kNoValue);
    // A hidden area of 150 sectors with sound gives 150 x 2352 = 352800 bytes.
    return sectors ? sectors * kSectorBytes : Fail(BASS_ERROR_NOTAVAIL, DWORD{0});
  }
  if (track >= tracks.size()) return Fail(BASS_ERROR_CDTRACK, kNoValue);
  if (!tracks[track].audio) return Fail(BASS_ERROR_NOTAUDIO, kNoValue);
  return tracks[track].sectors * kSectorBytes;
}

DWORD BASS_CD_GetTrackPregap(DWORD drive, DWORD track) {
  CdDrive* d = DriveOrFail(drive);
  std::vector<TrackEntry> tracks;
  if (!d || !Toc(d, &tracks)) return kNoValue;
  if (track >= tracks.size()) return Fail(BASS_ERROR_CDTRACK, kNoValue);
  return tracks[track].pregap * kSectorBytes;
}

BOOL BASS_CD_GetTOC(DWORD drive, DWORD mode, BASS_CD_TOC* toc) {
  CdDrive* d = DriveOrFail(drive);
  std::vector<TrackEntry> tracks;
  if (!d) return FALSE;
  if (!toc || mode != BASS_CD_TOC_LBA) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  if (!Toc(d, &tracks)) return FALSE;
  // 99 tracks and the lead-out fill the 100 entries of the structure; one more track would write
  // past it.
  if (tracks.empty() || tracks.size() > 99) return Fail(BASS_ERROR_NOCD, FALSE);
  *toc = BASS_CD_TOC{};
  const auto count = static_cast<BYTE>(tracks.size());
  toc->first = 1;
  toc->last = count;
  // For 12 tracks this is 4 + 8 x 13 = 108 bytes, the lead-out included.
  toc->size = static_cast<WORD>(4 + sizeof(BASS_CD_TOC_TRACK) * (count + 1));
  for (BYTE i = 0; i < count; ++i) {
    toc->tracks[i].track = static_cast<BYTE>(i + 1);
    const BYTE data = tracks[i].audio ? 0 : BASS_CD_TOC_CON_DATA;
    // The data bit follows the audio flag even if control lacks it: a data track with control 0x02
    // gives 0x16.
    toc->tracks[i].adrcon = static_cast<BYTE>(0x10 | (tracks[i].control & 0x0F) | data);
    toc->tracks[i].lba = static_cast<DWORD>(tracks[i].firstLsn);
  }
  const TrackEntry& last = tracks.back();
  toc->tracks[count].track = BASS_CD_TOC_LEADOUT;
  toc->tracks[count].adrcon = 0x10;
  // A last track at sector 200000 with 15000 sectors puts the lead-out at 215000.
  toc->tracks[count].lba = static_cast<DWORD>(last.firstLsn) + last.sectors;
  return TRUE;
}

const char* BASS_CD_GetID(DWORD drive, DWORD id) {
  CdDrive* d = DriveOrFail(drive);
  if (!d) return nullptr;
  // Answered before the readiness test, so the paths can be had without a disc.
  if (id == BASS_CDID_SOURCES) {
    std::string block;
    // Each path brings its own NUL; the string's terminating NUL then serves as the empty text
    // that ends the list.
    for (const std::string& path : d->SourceFiles()) block += path + '\0';
    return KeepIdBlock(drive, std::move(block));
  }
  // Accepts 0x100 to 0x162, which are tracks 0 to 98.
  const bool isrc = id >= BASS_CDID_ISRC && id < BASS_CDID_ISRC + 99;
  if (id != BASS_CDID_TEXT && id != BASS_CDID_UPC && !isrc)
    return Fail(BASS_ERROR_ILLPARAM, nullptr);
  if (!d->IsReady()) return Fail(BASS_ERROR_NOCD, nullptr);
  std::string block;
  if (id == BASS_CDID_TEXT) block = d->CdTextBlock();
  if (id == BASS_CDID_UPC) block = d->Catalog();
  if (isrc) {
    std::vector<TrackEntry> tracks;
    if (!Toc(d, &tracks)) return nullptr;
    if (id - BASS_CDID_ISRC >= tracks.size()) return Fail(BASS_ERROR_CDTRACK, nullptr);
    block = d->Isrc(id - BASS_CDID_ISRC);
  }
  if (block.empty()) return Fail(BASS_ERROR_NOTAVAIL, nullptr);
  return KeepIdBlock(drive, std::move(block));
}

BOOL BASS_CD_SetReadMode(DWORD drive, DWORD mode) {
  CdDrive* d = DriveOrFail(drive);
  int error = BASS_ERROR_UNKNOWN;
  if (!d) return FALSE;
  return d->SetReadMode(mode, &error) ? TRUE : Fail(error, FALSE);
}

BOOL BASS_CD_HoldDrive(DWORD drive, BOOL hold) {
  CdDrive* d = DriveOrFail(drive);
  int error = BASS_ERROR_UNKNOWN;
  if (!d) return FALSE;
  return d->Hold(hold != FALSE, &error) ? TRUE : Fail(error, FALSE);
}

BOOL BASS_CD_ColdStart(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  if (!d) return FALSE;
  d->ColdStart();
  return TRUE;
}

BOOL BASS_CD_SetSpeed(DWORD drive, DWORD speed) {
  CdDrive* d = DriveOrFail(drive);
  int error = BASS_ERROR_UNKNOWN;
  if (!d) return FALSE;
  return d->SetSpeed(speed, &error) ? TRUE : Fail(error, FALSE);
}

DWORD BASS_CD_GetSpeed(DWORD drive) {
  CdDrive* d = DriveOrFail(drive);
  return d ? d->Speed() : 0;
}

DWORD BASS_CD_AddImage(const char* path) {
  if (!path || !*path) return Fail(BASS_ERROR_ILLPARAM, kNoValue);
  const DWORD index = AddImageDrive(path);
  SetError(BASS_OK);
  return index;
}

void BASS_CD_ResetDrives(void) {
  ResetDriveList();
  // Offsets go with the list, since an index may mean another drive after the next enumeration.
  ResetReadOffsets();
  SetError(BASS_OK);
}

}  // extern "C"
