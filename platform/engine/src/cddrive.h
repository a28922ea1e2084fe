// Internal drive model shared by the drive functions and the stream code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bass.h"

namespace qm::engine {

constexpr uint32_t kSectorBytes = 2352;

struct TrackEntry {
  int32_t firstLsn = 0;  // first sector of the track (INDEX 01)
  uint32_t sectors = 0;  // length in sectors
  bool audio = true;
  uint32_t pregap = 0;  // sectors of the track's pregap (INDEX 00 to INDEX 01), declared or held
  uint8_t control = 0;  // the TOC's control bits (BASS_CD_TOC_CON_...), the data bit included
};

// The sectors before track 1 as a track (BASS_CD_TRACK_HIDDEN): where a disc may hide audio.
constexpr uint32_t kHiddenTrack = BASS_CD_TRACK_HIDDEN;

// The area before track 1 when there is one (track 1 is audio and starts after sector 0).
inline bool HiddenArea(const std::vector<TrackEntry>& toc, TrackEntry* area) {
  if (toc.empty() || !toc[0].audio || toc[0].firstLsn <= 0) return false;
  *area = TrackEntry{0, static_cast<uint32_t>(toc[0].firstLsn), true, 0, toc[0].control};
  return true;
}

// The track `track` of the TOC, or its hidden area; false with BASS_ERROR_CDTRACK when there is
// no such track, BASS_ERROR_NOTAUDIO for a data track.
inline bool AudioEntry(const std::vector<TrackEntry>& toc, uint32_t track, TrackEntry* entry,
                       int* error) {
  if (track == kHiddenTrack) {
    if (HiddenArea(toc, entry)) return true;
  } else if (track < toc.size()) {
    *entry = toc[track];
    if (entry->audio) return true;
    *error = BASS_ERROR_NOTAUDIO;
    return false;
  }
  *error = BASS_ERROR_CDTRACK;
  return false;
}

// A read that error correction could not vouch for: a read error, a skipped position, or a
// mismatch between reads it could not settle. Corrected jitter is not one.
struct ReadIssue {
  int32_t sector = 0;  // from the reader's first sector; negative before it
  DWORD kind = 0;      // BASS_CD_ISSUE_...
  bool operator==(const ReadIssue&) const = default;
};

// Reads the 2352-byte audio sectors of one track, in order. Used by one thread at a time (the
// output thread for playing streams, the caller's thread for decoding streams).
class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Reads up to `count` sectors starting at sector `first` of the track (0 = its first sector)
  // into `out` (count * kSectorBytes bytes). Returns the sectors read (0 only at the track's
  // end), or -1 on a read error with the engine error code in *error. A virtual drive whose
  // tray has been opened fails every read with BASS_ERROR_NOCD.
  virtual int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) = 0;
  // The reads that error correction could not vouch for so far, each position and kind once, in
  // the order they happened; images never have any.
  virtual std::vector<ReadIssue> Issues() const { return {}; }
};

// One CD drive, physical or virtual. Every method may be called from any thread.
class CdDrive {
 public:
  virtual ~CdDrive() = default;
  virtual const std::string& Name() const = 0;         // /dev/sr0, or the image path
  virtual const std::string& Description() const = 0;  // vendor and model, or "Virtual drive"...
  // Fills every field of info but size.
  virtual void GetInfo(BASS_CD_INFO& info) = 0;
  virtual bool Door(DWORD action, int* error) = 0;
  virtual bool IsOpen() = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsReady() = 0;
  // The table of contents; false with an error code when the disc cannot be read.
  virtual bool ReadToc(std::vector<TrackEntry>& tracks, int* error) = 0;
  // The CD-TEXT block ("TITLE0=...\0...\0\0", UTF-8), or empty when the disc has none.
  virtual std::string CdTextBlock() = 0;
  // The disc's catalog number and a track's ISRC (`track` from 0), checked; "" when there is none.
  virtual std::string Catalog() { return {}; }
  virtual std::string Isrc(uint32_t /*track*/) { return {}; }
  // A reader of an audio track, or of the hidden area (kHiddenTrack).
  virtual std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) = 0;
  // While held, the drive keeps one reader of its disc open between streams, so that every track
  // of a job, and the neighbours a read offset reaches into, share its cache. Images have none.
  virtual bool Hold(bool /*hold*/, int* /*error*/) { return true; }
  // How the drive reads audio (BASS_CD_READ_...); images are read once whatever the mode.
  virtual bool SetReadMode(DWORD mode, int* error) {
    if (mode == BASS_CD_READ_SECURE || mode == BASS_CD_READ_BURST) return true;
    *error = BASS_ERROR_ILLPARAM;
    return false;
  }
  // The next read starts from nothing the reader remembers of earlier ones.
  virtual void ColdStart() {}
  // Asks the drive to read at `speed` (1 = 176.4 kB/s, 0 = its fastest); false with an error
  // code when it cannot be asked. Speed() is the speed in effect, 0 when not known.
  virtual bool SetSpeed(DWORD /*speed*/, int* error) {
    *error = BASS_ERROR_NOTAVAIL;
    return false;
  }
  virtual DWORD Speed() { return 0; }
  // The files the drive's disc is read from: none for a physical drive.
  virtual std::vector<std::string> SourceFiles() { return {}; }
  // Why the drive's disc can never be read (an image that was refused), "" otherwise.
  virtual const std::string& LoadError() const {
    static const std::string kNone;
    return kNone;
  }
};

// The drive list: physical drives, the simulated drive of QUILLMERE_SIMULATED_DRIVE, then the
// images of QUILLMERE_DISC_IMAGES, then those added with BASS_CD_AddImage. Built on first use. Null
// past the end.
CdDrive* GetDrive(DWORD index);

}  // namespace qm::engine
