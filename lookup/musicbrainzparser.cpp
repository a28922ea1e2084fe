/*
 * Converts a MusicBrainz JSON answer into releases that fit the disc. ParseMusicBrainz checks the
 * outer shape and passes each release to ReadRelease, which picks the matching medium, fills the
 * chooser's texts and the metadata, and has ReadTracks read the track list. A Context carries the
 * disc id, the track count and a pointer to the answer's notes through these steps, so that
 * helpers can report what they changed or refused. A release that does not fit is dropped with a
 * note, while the others are still read.
 */
#include "musicbrainzparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "lookuptext.h"

namespace qm::lookup {

namespace {

using metadata::Source;
using metadata::Text;

constexpr int kMaxTracks = 99;

struct Context {
  QString discId;
  int trackCount = 0;
  QStringList* notes = nullptr;
  // A missing value or one that is not a string reads as empty, so callers need no check of the
  // JSON type.
  QString Clean(const QJsonValue& v, const QString& what) const {
    return CleanField(v.toString(), what, notes);
  }
  QString Id(const QJsonValue& v) const;
};

// A MusicBrainz id (a UUID), or empty when the value is not one.
QString IdText(const QJsonValue& v) {
  static const QRegularExpression kUuid(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  const QString text = v.toString();
  return kUuid.match(text).hasMatch() ? text : QString();
}

// A recording's ISRCs are listed for every pressing it is on; the first stands for the track.
QString FirstIsrc(const QJsonArray& isrcs) {
  static const QRegularExpression kIsrc(QStringLiteral("^[A-Z]{2}[A-Z0-9]{3}[0-9]{7}$"));
  for (const QJsonValue& v : isrcs)
    if (kIsrc.match(v.toString()).hasMatch()) return v.toString();
  return {};
}

// An empty value gets Source::None, so that a field the answer lacks is not credited to
// MusicBrainz.
Text Mb(const QString& value) {
  return {value, value.isEmpty() ? Source::None : Source::MusicBrainz};
}

QString Context::Id(const QJsonValue& v) const {
  const QString id = IdText(v);
  // A missing id passes silently; only text that is present but malformed earns a note.
  if (id.isEmpty() && !v.toString().isEmpty())
    notes->append(QStringLiteral("an id that is not a MusicBrainz id was left out"));
  return id;
}

// Artists without a valid id are skipped, so the list can be shorter than the credit and its
// positions need not match.
QStringList CreditIds(const QJsonArray& credit, const Context& ctx) {
  QStringList ids;
  for (const QJsonValue& c : credit) {
    const QString id = ctx.Id(c.toObject().value("artist").toObject().value("id"));
    if (!id.isEmpty()) ids << id;
  }
  return ids;
}

// The label and catalog number of the release's first label entry that has a label.
void ReadLabel(const QJsonObject& release, const Context& ctx, metadata::ReleaseIdentity* out) {
  for (const QJsonValue& v : release.value("label-info").toArray()) {
    const QJsonObject info = v.toObject();
    const QString name = ctx.Clean(info.value("label").toObject().value("name"), "a label");
    if (name.isEmpty()) continue;
    out->label = name;
    out->catalogNumber = ctx.Clean(info.value("catalog-number"), "a catalog number");
    return;
  }
}

// Joins the credit as printed: "A" with the join phrase " feat. " and then "B" gives "A feat. B".
// The name on the credit goes before the artist's own name. The text is raw; callers pass the
// whole of it through CleanField, so the length limit applies to the joined credit.
QString CreditText(const QJsonArray& credit) {
  QString text;
  for (const QJsonValue& c : credit) {
    const QJsonObject o = c.toObject();
    QString name = o.value("name").toString();
    if (name.isEmpty()) name = o.value("artist").toObject().value("name").toString();
    text += name + o.value("joinphrase").toString();
  }
  return text;
}

// "1997-05-12" gives "1997"; a shorter text or one with a non-digit among its first four
// characters gives an empty year.
QString Year(const QString& date) {
  const QString y = date.left(4);
  for (QChar c : y)
    if (!c.isDigit()) return {};
  return y.size() == 4 ? y : QString();
}

bool HasDisc(const QJsonObject& medium, const QString& discId) {
  for (const QJsonValue& d : medium.value("discs").toArray())
    if (d.toObject().value("id").toString() == discId) return true;
  return false;
}

// The medium holding the disc: the one listing its id, else the first with its track count.
std::optional<QJsonObject> FindMedium(const QJsonArray& media, const Context& ctx) {
  // The id is looked for on every medium before any track count is compared; otherwise a set of
  // two discs with 12 tracks each would yield the first disc for the second one's id.
  for (const QJsonValue& m : media)
    if (HasDisc(m.toObject(), ctx.discId)) return m.toObject();
  for (const QJsonValue& m : media) {
    const QJsonObject o = m.toObject();
    if (o.value("tracks").toArray().size() == ctx.trackCount) return o;
  }
  return std::nullopt;
}

// The chooser's text, such as "Some Label / CD". A missing half leaves no stray separator, because
// only non-empty parts are joined.
QString LabelText(const QJsonObject& release, const QJsonObject& medium, const Context& ctx) {
  QStringList parts;
  for (const QJsonValue& info : release.value("label-info").toArray()) {
    const QString name =
        ctx.Clean(info.toObject().value("label").toObject().value("name"), "a label");
    if (!name.isEmpty()) {
      parts << name;
      break;
    }
  }
  const QString format = ctx.Clean(medium.value("format"), "a medium format");
  if (!format.isEmpty()) parts << format;
  return parts.join(QStringLiteral(" / "));
}

bool ReadTracks(const QJsonArray& tracks, const QString& albumArtist, const Context& ctx,
                metadata::DiscMetadata* out) {
  for (const QJsonValue& v : tracks) {
    const QJsonObject t = v.toObject();
    const int position = t.value("position").toInt();
    // The caller has checked that there are exactly trackCount entries. With positions held to
    // 1..trackCount and repeats refused, each track ends up present once: positions 1, 2, 2 on a
    // disc of three fail at the second 2.
    if (position < 1 || position > ctx.trackCount || out->Track(position)) return false;
    const QString what = QStringLiteral("the title of track %1").arg(position);
    QString title = ctx.Clean(t.value("title"), what);
    if (title.isEmpty()) title = ctx.Clean(t.value("recording").toObject().value("title"), what);
    QString artist = CleanField(CreditText(t.value("artist-credit").toArray()),
                                QStringLiteral("the artist of track %1").arg(position), ctx.notes);
    // A track artist is kept only where it differs from the album artist. Both have been through
    // CleanField by now, so a difference in spacing alone does not count.
    if (artist == albumArtist) artist.clear();
    const QJsonObject recording = t.value("recording").toObject();
    out->tracks.append({.number = position,
                        .title = Mb(title),
                        .artist = Mb(artist),
                        .isrc = Mb(FirstIsrc(recording.value("isrcs").toArray())),
                        .recordingId = ctx.Id(recording.value("id")),
                        .releaseTrackId = ctx.Id(t.value("id"))});
  }
  // Entries are accepted in whatever order the answer lists them, so the order by number is made
  // here.
  std::sort(out->tracks.begin(), out->tracks.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  return true;
}

std::optional<Release> ReadRelease(const QJsonObject& r, const Context& ctx) {
  Release release;
  release.id = ctx.Clean(r.value("id"), "a release id");
  release.title = ctx.Clean(r.value("title"), "an album title");
  const QString name = release.title.isEmpty() ? release.id : release.title;
  const std::optional<QJsonObject> medium = FindMedium(r.value("media").toArray(), ctx);
  if (!medium) {
    ctx.notes->append(QStringLiteral("release \"%1\" has no medium of %2 tracks: left out")
                          .arg(name)
                          .arg(ctx.trackCount));
    return std::nullopt;
  }
  const QJsonArray tracks = medium->value("tracks").toArray();
  // A medium found by its disc id has not had its tracks counted yet; only the fallback in
  // FindMedium compares the count.
  if (tracks.size() != ctx.trackCount) {
    ctx.notes->append(QStringLiteral("release \"%1\" lists %2 tracks, the disc has %3: left out")
                          .arg(name)
                          .arg(tracks.size())
                          .arg(ctx.trackCount));
    return std::nullopt;
  }
  release.artist = CleanField(CreditText(r.value("artist-credit").toArray()),
                              QStringLiteral("an album artist"), ctx.notes);
  release.year = Year(r.value("date").toString());
  release.country = ctx.Clean(r.value("country"), "a country");
  release.label = LabelText(r, *medium, ctx);
  metadata::DiscMetadata& m = release.metadata;
  m.album = Mb(release.title);
  m.albumArtist = Mb(release.artist);
  m.year = Mb(release.year);
  m.catalog = Mb(ctx.Clean(r.value("barcode"), "a barcode"));
  // IdText leaves this empty without a note when the id is malformed, while release.id keeps the
  // cleaned text.
  m.release.releaseId = IdText(r.value("id"));
  m.release.releaseGroupId = ctx.Id(r.value("release-group").toObject().value("id"));
  m.release.albumArtistIds = CreditIds(r.value("artist-credit").toArray(), ctx);
  m.release.date = ctx.Clean(r.value("date"), "a release date");
  ReadLabel(r, ctx, &m.release);
  if (!ReadTracks(tracks, release.artist, ctx, &m)) {
    ctx.notes->append(
        QStringLiteral("release \"%1\" numbers its tracks wrongly: left out").arg(name));
    return std::nullopt;
  }
  return release;
}

}  // namespace

std::optional<MusicBrainzAnswer> ParseMusicBrainz(const QByteArray& json, const QString& discId,
                                                  int trackCount, QString* error) {
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  // An empty "releases" array passes and gives an answer without releases; nullopt is kept for
  // malformed JSON or a wrong shape.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject() ||
      !doc.object().value("releases").isArray()) {
    if (error)
      *error =
          parseError.error != QJsonParseError::NoError
              ? QStringLiteral("MusicBrainz sent malformed JSON (%1)").arg(parseError.errorString())
              : QStringLiteral("MusicBrainz sent an answer without releases");
    return std::nullopt;
  }
  MusicBrainzAnswer answer;
  // The context points at answer.notes, so whatever the helpers append lands directly in the
  // returned answer.
  const Context ctx{discId, qBound(0, trackCount, kMaxTracks), &answer.notes};
  const QJsonArray releases = doc.object().value("releases").toArray();
  for (const QJsonValue& r : releases) {
    // Refused releases do not use up the limit. The test comes before the next entry is read, so
    // the note appears only when entries remain after 25 accepted ones.
    if (answer.releases.size() == kMaxReleases) {
      answer.notes.append(
          QStringLiteral("only the first %1 releases are offered").arg(kMaxReleases));
      break;
    }
    if (std::optional<Release> release = ReadRelease(r.toObject(), ctx))
      answer.releases.append(std::move(*release));
  }
  // LabelText and ReadLabel clean the same label name, and releases often share texts, so the same
  // note can arise several times.
  answer.notes.removeDuplicates();
  return answer;
}

}  // namespace qm::lookup
