// The disc inside a virtual drive: a CUE sheet with its data files, or a cdrdao TOC or NRG
// image read through libcdio. Immutable once loaded, so every thread may use it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cddrive.h"
#include "disccodes.h"

namespace qm::engine {

class DiscImage {
 public:
  virtual ~DiscImage() = default;
  virtual const std::vector<TrackEntry>& Tracks() const = 0;
  // The CD-TEXT block, "" when the image has none.
  virtual const std::string& CdTextBlock() const = 0;
  // The catalog number and ISRCs, already checked.
  virtual const DiscCodes& Codes() const = 0;
  // A reader of an audio track's sectors; `track` is in range and an audio track, or kHiddenTrack
  // when the image has a hidden area.
  virtual std::unique_ptr<SectorSource> OpenTrack(uint32_t track, int* error) const = 0;
  // The data files the tracks are read from, besides the image file itself.
  virtual std::vector<std::string> DataFiles() const { return {}; }
};

enum class ImageKind { Cue, CdrdaoToc, Nrg, Unknown };

// The kind of image a path names, from its extension.
ImageKind ImageKindOf(const std::string& path);

// Loads an image; null with a reason when it cannot be used.
std::shared_ptr<const DiscImage> LoadCueImage(const std::string& path, std::string* why);
std::shared_ptr<const DiscImage> LoadCdioImage(const std::string& path, ImageKind kind,
                                               std::string* why);

}  // namespace qm::engine
