/*
 * Builds one track's library fields as a flat list in a fixed order: release ids, the track's own
 * ids, disc-wide values, then the gains. Each value passes through one helper that drops empty
 * text, so writers get no blank fields. The caller picks the kind of gain, and track and album
 * gains are added independently of each other.
 */
#include "librarytags.h"

#include "gains.h"

namespace qm::tagging {

namespace {

void Add(TagList& tags, const char* field, const QString& value) {
  if (!value.isEmpty()) tags.append({QString::fromLatin1(field), value});
}

void AddGains(TagList& tags, const TrackFacts& facts, GainFields gains) {
  const auto& track = facts.trackLoudness;
  const auto& album = facts.albumLoudness;
  if (gains == GainFields::R128) {
    if (track) Add(tags, "R128_TRACK_GAIN", QString::number(loudness::R128Gain(*track)));
    if (album) Add(tags, "R128_ALBUM_GAIN", QString::number(loudness::R128Gain(*album)));
    // Returning here keeps the two kinds of gain out of one list; the R128 form also carries no
    // peak.
    return;
  }
  auto text = [](const std::string& s) { return QString::fromStdString(s); };
  if (track) {
    Add(tags, "REPLAYGAIN_TRACK_GAIN", text(loudness::GainText(loudness::ReplayGainDb(*track))));
    Add(tags, "REPLAYGAIN_TRACK_PEAK", text(loudness::PeakText(track->truePeak)));
  }
  if (album) {
    Add(tags, "REPLAYGAIN_ALBUM_GAIN", text(loudness::GainText(loudness::ReplayGainDb(*album))));
    Add(tags, "REPLAYGAIN_ALBUM_PEAK", text(loudness::PeakText(album->truePeak)));
  }
}

}  // namespace

TagList LibraryTags(const metadata::DiscMetadata& disc, int number, const TrackFacts& facts,
                    GainFields gains) {
  TagList tags;
  const metadata::ReleaseIdentity& release = disc.release;
  Add(tags, "MUSICBRAINZ_ALBUMID", release.releaseId);
  Add(tags, "MUSICBRAINZ_RELEASEGROUPID", release.releaseGroupId);
  for (const QString& id : release.albumArtistIds) Add(tags, "MUSICBRAINZ_ALBUMARTISTID", id);
  // A number the disc has no track for still yields the release, disc and gain fields; just these
  // three are missing.
  if (const metadata::TrackMetadata* track = disc.Track(number)) {
    Add(tags, "MUSICBRAINZ_TRACKID", track->recordingId);
    Add(tags, "MUSICBRAINZ_RELEASETRACKID", track->releaseTrackId);
    Add(tags, "ISRC", track->isrc.value);
  }
  Add(tags, "MUSICBRAINZ_DISCID", facts.discId);
  Add(tags, "LABEL", release.label);
  Add(tags, "CATALOGNUMBER", release.catalogNumber);
  Add(tags, "BARCODE", disc.catalog.value);
  Add(tags, "ACCURATERIPRESULT", facts.accurateRip);
  AddGains(tags, facts, gains);
  return tags;
}

}  // namespace qm::tagging
