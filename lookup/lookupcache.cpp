/*
 * Keeps found releases as one JSON file per disc id and reads them back. FileFor turns the id into
 * a path, ReadCacheFile fetches the bytes within limits, and Parse rebuilds the releases; Store
 * goes the other way through ReleaseJson and WriteFile. The user's choice sits in the same file
 * under "chosen", so Store carries it over and RememberChoice needs a file that already exists.
 * Text read back for a release is cleaned again, and a file that fails a check counts as no cache.
 */
#include "lookupcache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "lookuplog.h"
#include "lookuptext.h"

namespace qm::lookup {

namespace {

using metadata::Source;
using metadata::Text;

// Files with another number, or none (read as 0), are ignored, so raise it when the layout changes
// in a way older files cannot satisfy.
constexpr int kFormat = 1;

// The source is stored as the enum's number, so renumbering Source would change the meaning of
// files already written.
QJsonObject TextJson(const Text& t) {
  return {{"value", t.value}, {"source", static_cast<int>(t.source)}};
}

Text TextFrom(const QJsonValue& v) {
  const QJsonObject o = v.toObject();
  const int source = o.value("source").toInt();
  // Checked before the cast, so a number not expected here yields an empty Text instead of an
  // invalid Source.
  const bool known = source == int(Source::MusicBrainz) || source == int(Source::GnuDb);
  const QString value = CleanField(o.value("value").toString(), {}, nullptr);
  if (!known || value.isEmpty()) return {};
  return {value, static_cast<Source>(source)};
}

QJsonObject IdentityJson(const metadata::ReleaseIdentity& id) {
  return {{"releaseId", id.releaseId},
          {"releaseGroupId", id.releaseGroupId},
          {"albumArtistIds", QJsonArray::fromStringList(id.albumArtistIds)},
          {"date", id.date},
          {"label", id.label},
          {"catalogNumber", id.catalogNumber}};
}

// The cache is a file anyone may write: its ids are cleaned like a server's answer.
metadata::ReleaseIdentity IdentityFrom(const QJsonObject& o) {
  auto field = [&](const char* key) { return CleanField(o.value(key).toString(), {}, nullptr); };
  metadata::ReleaseIdentity id;
  id.releaseId = field("releaseId");
  id.releaseGroupId = field("releaseGroupId");
  for (const QJsonValue& v : o.value("albumArtistIds").toArray())
    if (QString a = CleanField(v.toString(), {}, nullptr); !a.isEmpty()) id.albumArtistIds << a;
  id.date = field("date");
  id.label = field("label");
  id.catalogNumber = field("catalogNumber");
  return id;
}

QJsonObject ReleaseJson(const Release& r) {
  QJsonArray tracks;
  for (const metadata::TrackMetadata& t : r.metadata.tracks)
    tracks.append(QJsonObject{{"number", t.number},
                              {"title", TextJson(t.title)},
                              {"artist", TextJson(t.artist)},
                              {"isrc", TextJson(t.isrc)},
                              {"recordingId", t.recordingId},
                              {"releaseTrackId", t.releaseTrackId}});
  const metadata::DiscMetadata& m = r.metadata;
  return {{"id", r.id},
          {"title", r.title},
          {"artist", r.artist},
          {"year", r.year},
          {"country", r.country},
          {"label", r.label},
          {"album", TextJson(m.album)},
          {"albumArtist", TextJson(m.albumArtist)},
          {"albumYear", TextJson(m.year)},
          {"genre", TextJson(m.genre)},
          {"catalog", TextJson(m.catalog)},
          {"release", IdentityJson(m.release)},
          {"tracks", tracks}};
}

std::optional<Release> ReleaseFrom(const QJsonObject& o, int trackCount) {
  Release r;
  auto field = [&](const char* key) { return CleanField(o.value(key).toString(), {}, nullptr); };
  r.id = field("id");
  r.title = field("title");
  r.artist = field("artist");
  r.year = field("year");
  r.country = field("country");
  r.label = field("label");
  metadata::DiscMetadata& m = r.metadata;
  m.album = TextFrom(o.value("album"));
  m.albumArtist = TextFrom(o.value("albumArtist"));
  m.year = TextFrom(o.value("albumYear"));
  m.genre = TextFrom(o.value("genre"));
  m.catalog = TextFrom(o.value("catalog"));
  m.release = IdentityFrom(o.value("release").toObject());
  const QJsonArray tracks = o.value("tracks").toArray();
  if (tracks.size() != trackCount) return std::nullopt;
  for (int i = 0; i < tracks.size(); ++i) {
    const QJsonObject t = tracks[i].toObject();
    // Numbers must run from 1 in array order: for two tracks, 1 and 3 fails at i = 1, where 2 is
    // expected.
    if (t.value("number").toInt() != i + 1) return std::nullopt;
    m.tracks.append(
        {.number = i + 1,
         .title = TextFrom(t.value("title")),
         .artist = TextFrom(t.value("artist")),
         .isrc = TextFrom(t.value("isrc")),
         .recordingId = CleanField(t.value("recordingId").toString(), {}, nullptr),
         .releaseTrackId = CleanField(t.value("releaseTrackId").toString(), {}, nullptr)});
  }
  return r;
}

// Owns a descriptor for one read.
struct FdCloser {
  // Must be an open descriptor, since the destructor closes it unchecked; ReadCacheFile builds
  // this only after open has succeeded.
  int fd;
  ~FdCloser() { ::close(fd); }
};

// The file's bytes when it is a regular file of at most kMaxAnswerBytes. Opened without waiting:
// an ordinary open of a FIFO waits for a writer for ever.
std::optional<QByteArray> ReadCacheFile(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A missing file is the normal case of a disc not seen before, so it is not logged.
    if (errno != ENOENT) qCWarning(lcLookup) << "cannot read" << path << ::strerror(errno);
    return std::nullopt;
  }
  FdCloser closer{fd};
  struct stat info {};
  // fstat looks at the open descriptor, not the path, so the file checked is the file read even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxAnswerBytes) {
    qCWarning(lcLookup) << path
                        << "is not a cache file (not a regular file, or too large); not used";
    return std::nullopt;
  }
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return bytes;
    // The size is checked again because the file may grow after fstat; a file over the limit is
    // refused, not cut short.
    if (n < 0 || bytes.size() + n > kMaxAnswerBytes) {
      qCWarning(lcLookup) << "cannot read" << path << "whole; not used";
      return std::nullopt;
    }
    bytes.append(buffer, n);
  }
}

}  // namespace

LookupCache::LookupCache(QString folder) : m_folder(std::move(folder)) {}

// The generic location has no application name in it, so the folder is the same whatever the
// running program is called.
QString LookupCache::DefaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/Quillmere/discs");
}

QString LookupCache::FileFor(const QString& discId) const {
  // The pattern lets no "/" through, so an id cannot lead to a file outside the folder.
  static const QRegularExpression kDiscId(QStringLiteral("^[A-Za-z0-9._-]{28}$"));
  if (!kDiscId.match(discId).hasMatch()) return {};
  return m_folder + '/' + discId + QStringLiteral(".json");
}

std::optional<QVector<Release>> LookupCache::Load(const QString& discId, int trackCount) const {
  const QString path = FileFor(discId);
  if (path.isEmpty()) return std::nullopt;
  const std::optional<QByteArray> bytes = ReadCacheFile(path);
  if (!bytes) return std::nullopt;
  return Parse(*bytes, trackCount);
}

std::optional<QVector<Release>> LookupCache::Parse(const QByteArray& bytes, int trackCount) {
  // Bytes that are not JSON give an empty object, whose missing format reads as 0 and is refused
  // below.
  const QJsonObject root = QJsonDocument::fromJson(bytes).object();
  if (root.value("format").toInt() != kFormat) return std::nullopt;
  QVector<Release> releases;
  for (const QJsonValue& v : root.value("releases").toArray()) {
    std::optional<Release> r = ReleaseFrom(v.toObject(), trackCount);
    // One release that does not fit the disc's track count discards the whole file, not just that
    // release.
    if (!r) return std::nullopt;
    releases.append(std::move(*r));
    if (releases.size() == kMaxReleases) break;
  }
  // No releases counts as nothing cached, so LookupClient goes on to the servers instead of
  // reporting an empty find.
  if (releases.isEmpty()) return std::nullopt;
  return releases;
}

bool LookupCache::Store(const QString& discId, const QVector<Release>& releases) const {
  const QString path = FileFor(discId);
  if (path.isEmpty() || !QDir().mkpath(m_folder)) {
    qCWarning(lcLookup) << "cannot create the lookup cache in" << m_folder;
    return false;
  }
  QJsonArray list;
  for (const Release& r : releases) list.append(ReleaseJson(r));
  QJsonObject root{{"format", kFormat}, {"releases", list}};
  // A release the user chose stays chosen while the answer still holds it.
  const QString chosen = ChosenRelease(discId);
  // A choice the new answer no longer holds is dropped: if A was chosen and the releases are now B
  // and C, no "chosen" is written.
  for (const Release& r : releases)
    if (!chosen.isEmpty() && r.id == chosen) root.insert("chosen", chosen);
  return WriteFile(path, root);
}

// Only the root is read, so no track count is needed and the releases are not checked.
QString LookupCache::ChosenRelease(const QString& discId) const {
  const QString path = FileFor(discId);
  if (path.isEmpty()) return {};
  const std::optional<QByteArray> bytes = ReadCacheFile(path);
  if (!bytes) return {};
  const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
  if (root.value("format").toInt() != kFormat) return {};
  return root.value("chosen").toString();
}

bool LookupCache::RememberChoice(const QString& discId, const QString& releaseId) const {
  const QString path = FileFor(discId);
  if (path.isEmpty()) return false;
  const std::optional<QByteArray> bytes = ReadCacheFile(path);
  if (!bytes) return false;
  // The object read is written back whole with only "chosen" changed, so the releases stay as they
  // were stored and an earlier choice is replaced.
  QJsonObject root = QJsonDocument::fromJson(*bytes).object();
  if (root.value("format").toInt() != kFormat) return false;
  root.insert("chosen", releaseId);
  return WriteFile(path, root);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
// the former file as it was.
bool LookupCache::WriteFile(const QString& path, const QJsonObject& root) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 ||
      !file.commit()) {
    qCWarning(lcLookup) << "cannot write" << path << file.errorString();
    return false;
  }
  return true;
}

}  // namespace qm::lookup
