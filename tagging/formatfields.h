// The library fields and the cover in each format's own frames and attributes: ID3v2 (as the
// MusicBrainz tagger names its TXXX frames), ASF attributes for WMA, and FLAC picture blocks,
// which Vorbis comments carry too (METADATA_BLOCK_PICTURE).
#pragma once

#include <QByteArray>

#include "tagwriter.h"
#include "trackfacts.h"

namespace TagLib {
namespace ID3v2 {
class Tag;
}
namespace FLAC {
class Picture;
}
}  // namespace TagLib

namespace qm::tagging {

// Adds the fields' frames to a tag whose own library frames were removed already.
void AddId3LibraryFrames(TagLib::ID3v2::Tag* tag, const TagList& library);
// Replaces the tag's pictures with the front cover, or removes them when there is none.
void SetId3Cover(TagLib::ID3v2::Tag* tag, const CoverImage* cover);

// A front-cover picture block of the image; the caller hands it to a file or comment.
TagLib::FLAC::Picture* NewFlacPicture(const CoverImage& cover);

// Replaces the library attributes and the cover of a WMA file, keeping its other attributes
// (the encoder wrote those from the tag boxes). False when the file cannot be read or saved.
bool SaveWmaLibraryFields(const QByteArray& name, const TagList& library, const CoverImage* cover);

}  // namespace qm::tagging
