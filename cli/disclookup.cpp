/*
 * Identifies a disc, asks the online lookup about it and merges one release into what CD-TEXT
 * gave. LookUpDisc drives this: it stores the disc's own metadata, stops early when there are no
 * ids or the lookup is disabled, then picks a release, lists the choices and applies the merge.
 * AddLookupJson later reports the DiscLookup that was filled on the way. Progress goes to standard
 * error, which leaves standard output to the command's result.
 */
#include "disclookup.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <cstdio>

#include "lookupclient.h"
#include "storedsettings.h"

namespace qm::cli {

namespace {

using metadata::Source;

void Say(const QString& line) {
  std::fprintf(stderr, "lookup: %s\n", line.toLocal8Bit().constData());
}

const char* SourceName(Source s) {
  switch (s) {
    case Source::CdText: return "cd-text";
    case Source::MusicBrainz: return "musicbrainz";
    case Source::GnuDb: return "gnudb";
    case Source::User: return "user";
    case Source::None: break;
  }
  return "none";
}

// What the disc's CD-TEXT gave, as disc metadata.
metadata::DiscMetadata FromDisc(const DiscInfo& info) {
  // The artist and album count only with hasCdText set. Otherwise "Unknown Artist" would enter the
  // merge as a known CD-TEXT value.
  metadata::DiscMetadata m;
  if (info.hasCdText) {
    m.albumArtist = {info.artist, Source::CdText};
    m.album = {info.album, Source::CdText};
  }
  for (const DiscTrack& t : info.tracks) {
    metadata::TrackMetadata track;
    track.number = t.index + 1;
    if (!t.title.isEmpty()) track.title = {t.title, Source::CdText};
    if (!t.performer.isEmpty()) track.artist = {t.performer, Source::CdText};
    m.tracks.append(track);
  }
  return m;
}

// The artist and album are replaced only by known values, so the placeholders survive a release
// without them. Titles are taken over as merged, and one without a source is marked "none".
void ApplyMerged(const metadata::DiscMetadata& m, DiscInfo* info) {
  if (m.albumArtist.Known()) info->artist = m.albumArtist.value;
  if (m.album.Known()) info->album = m.album.value;
  for (DiscTrack& t : info->tracks) {
    const metadata::TrackMetadata* found = m.Track(t.index + 1);
    if (!found) continue;
    t.title = found->title.value;
    t.titleSource = QString::fromLatin1(SourceName(found->title.source));
    if (found->artist.Known()) t.performer = found->artist.value;
  }
  info->metadata = m;
}

// Needs at least one release and a chosen number within the list. With 2 chosen out of 3, the
// first line describes release 2, then 1 and 3 follow with the option that would select them.
void ListReleases(const DiscLookup& lookup) {
  const auto& releases = lookup.result.releases;
  Say(QStringLiteral("release %1 of %2: %3")
          .arg(lookup.chosen)
          .arg(releases.size())
          .arg(lookup::DescribeRelease(releases[lookup.chosen - 1])));
  for (int i = 0; i < releases.size(); ++i) {
    if (i + 1 == lookup.chosen) continue;
    Say(QStringLiteral("  --release %1: %2").arg(i + 1).arg(lookup::DescribeRelease(releases[i])));
  }
}

}  // namespace

bool LookupSettingOn() {
  return settings::ReadStoredSettings().lookupOnline;
}

bool LookUpDisc(DWORD drive, const LookupRequest& request, DiscInfo* info, DiscLookup* out,
                QString* error) {
  QString idError;
  out->ids = lookup::ReadDiscIds(drive, &idError);
  const metadata::DiscMetadata own = FromDisc(*info);
  // Set before the early returns, so the metadata holds the CD-TEXT values even when no lookup
  // takes place.
  info->metadata = own;
  if (!out->ids) {
    // Missing ids do not fail the command; the disc can still be shown from its own data.
    Say(QStringLiteral("no disc ids: ") + idError);
    return true;
  }
  if (!request.enabled) return true;
  out->asked = true;
  // The notes and the outcome are said here, once, instead of in the lookup's own log.
  QLoggingCategory::setFilterRules(QStringLiteral("quillmere.lookup.info=false"));
  out->result = lookup::LookupNow(*out->ids, lookup::LookupOptionsFromEnvironment());
  for (const QString& note : std::as_const(out->result.notes)) Say(note);
  const auto& releases = out->result.releases;
  // Finding nothing is a success as well, even with --release given; the number is checked only
  // against a list that has entries.
  if (releases.isEmpty()) {
    Say(out->result.message);
    return true;
  }
  out->chosen = request.release > 0 ? request.release : 1;
  // Only an explicit number can get here, as the list is not empty and the default is 1. With
  // --release 5 and 3 releases, the caller gets the error and the disc stays unmerged.
  if (out->chosen > releases.size()) {
    *error = QStringLiteral("there is no release %1: the lookup found %2")
                 .arg(request.release)
                 .arg(releases.size());
    return false;
  }
  ListReleases(*out);
  ApplyMerged(lookup::MergeRelease(own, releases[out->chosen - 1]), info);
  return true;
}

void AddLookupJson(const DiscLookup& lookup, QJsonObject* root) {
  // Without ids the keys are left out altogether, which lets RunInfoCommand see that it may supply
  // its own cddb_id.
  if (lookup.ids) {
    root->insert("musicbrainz_disc_id", lookup.ids->musicBrainz);
    root->insert("cddb_id", lookup.ids->cddb);
    root->insert("musicbrainz_submission_url", lookup.ids->submissionUrl);
  }
  QJsonArray releases;
  for (const lookup::Release& r : lookup.result.releases)
    releases.append(QJsonObject{{"id", r.id},
                                {"title", r.title},
                                {"artist", r.artist},
                                {"year", r.year},
                                {"country", r.country},
                                {"label", r.label}});
  // Tests asked first because result holds no answer until a lookup ran; a disc without ids
  // therefore reads "off" too.
  const char* status = !lookup.asked                                            ? "off"
                       : lookup.result.status == lookup::LookupStatus::Found    ? "found"
                       : lookup.result.status == lookup::LookupStatus::NotFound ? "not found"
                                                                                : "failed";
  QJsonObject summary{{"status", status}, {"release", lookup.chosen}, {"releases", releases}};
  if (!lookup.result.message.isEmpty()) summary.insert("message", lookup.result.message);
  root->insert("lookup", summary);
}

}  // namespace qm::cli
