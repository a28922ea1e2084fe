/*
 * Finds tracks by number and merges one record into another, field by field. Lookups scan the list
 * and compare numbers, so they do not depend on a track's index.
 */
#include "discmetadata.h"

namespace qm::metadata {

const TrackMetadata* DiscMetadata::Track(int number) const {
  for (const TrackMetadata& t : tracks) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

TrackMetadata* DiscMetadata::Track(int number) {
  return const_cast<TrackMetadata*>(std::as_const(*this).Track(number));
}

Text DiscMetadata::TrackArtist(int number) const {
  const TrackMetadata* t = Track(number);
  if (t && t->artist.Known()) return t->artist;
  return albumArtist;
}

namespace {

void Fill(Text& into, const Text& from) {
  if (!into.Known() && from.Known()) into = from;
}

}  // namespace

void FillMissing(DiscMetadata& into, const DiscMetadata& from) {
  Fill(into.album, from.album);
  Fill(into.albumArtist, from.albumArtist);
  Fill(into.year, from.year);
  Fill(into.genre, from.genre);
  Fill(into.catalog, from.catalog);
  // Decided before the release is copied: afterwards into.release is known, and the loop could no
  // longer tell that the track ids must change too.
  const bool takeIds = !into.release.Known() && from.release.Known();
  if (takeIds) into.release = from.release;
  for (TrackMetadata& t : into.tracks) {
    const TrackMetadata* other = from.Track(t.number);
    if (takeIds) {
      // A track the other record lacks loses its ids, since they would belong to a different
      // release than the one just taken.
      t.recordingId = other ? other->recordingId : QString();
      t.releaseTrackId = other ? other->releaseTrackId : QString();
    }
    if (!other) continue;
    Fill(t.title, other->title);
    Fill(t.artist, other->artist);
    Fill(t.isrc, other->isrc);
  }
}

}  // namespace qm::metadata
