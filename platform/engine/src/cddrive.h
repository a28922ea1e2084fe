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
  // Reads that error correction had to repair or skip so far; images never need it.
  virtual uint32_t Problems() const { return 0; }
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
  virtual std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) = 0;
  // The files the drive's disc is read from: none for a physical drive.
  virtual std::vector<std::string> SourceFiles() { return {}; }
  // Why the drive's disc can never be read (an image that was refused), "" otherwise.
  virtual const std::string& LoadError() const {
    static const std::string kNone;
    return kNone;
  }
};

// The drive list: physical drives, then the images of QUILLMERE_DISC_IMAGES, then those added
// with BASS_CD_AddImage. Built on first use. Null past the end.
CdDrive* GetDrive(DWORD index);

}  // namespace qm::engine
