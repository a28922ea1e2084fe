// What a rip learns of a track beyond the disc's metadata, for the tags that let a music library
// play it at an even volume, show its cover and match it to its release.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "loudnessmeter.h"

namespace qm::tagging {

// A checked front cover: the file's bytes as fetched, embedded unchanged.
struct CoverImage {
  QByteArray bytes;
  QString mimeType;  // "image/jpeg" or "image/png"
  int width = 0;
  int height = 0;
};

struct TrackFacts {
  QString discId;       // the MusicBrainz disc id
  QString accurateRip;  // the track's AccurateRip result as the log words it; empty: none
  std::optional<loudness::Measurement> trackLoudness;  // none: silent, or loudness is off
  std::optional<loudness::Measurement> albumLoudness;
  std::shared_ptr<const CoverImage> cover;  // shared by every track of the album
};

}  // namespace qm::tagging
