/*
 * Joins a lookup's release to the disc's own metadata and words a release as one line of text.
 */
#include "release.h"

namespace qm::lookup {

metadata::DiscMetadata MergeRelease(const metadata::DiscMetadata& disc, const Release& release) {
  metadata::DiscMetadata merged = disc;
  // FillMissing adds no tracks, so an empty list takes the release's whole; otherwise a track only
  // the release has is left out.
  if (merged.tracks.isEmpty()) merged.tracks = release.metadata.tracks;
  metadata::FillMissing(merged, release.metadata);
  return merged;
}

QString DescribeRelease(const Release& release) {
  QString text = release.title.isEmpty() ? QStringLiteral("(no title)") : release.title;
  if (!release.artist.isEmpty()) text += QStringLiteral(" - ") + release.artist;
  QStringList details;
  for (const QString& d : {release.year, release.country, release.label})
    if (!d.isEmpty()) details << d;
  if (!details.isEmpty()) text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + ')';
  return text;
}

}  // namespace qm::lookup
