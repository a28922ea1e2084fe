// Answers in the shapes MusicBrainz and GnuDB document, written by the tests.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qm::test {

struct MbRelease {
  QString id = "0b3a6e1c-0000-4000-8000-000000000001";
  QString title;
  QString artist;
  QString date;
  QString country;
  QString label;
  QString format = "CD";
  QString discId;            // the disc on its medium; empty for a fuzzy match
  QStringList titles;        // one per track
  QStringList trackArtists;  // empty entries: the release's artist
  // Ids, sent when given: the release group's, the credited artist's, per track the recording's
  // and the release track's, and the recording's ISRCs.
  QString releaseGroupId;
  QString artistId;
  QStringList recordingIds;
  QStringList trackIds;
  QList<QStringList> isrcs;
  QString catalogNumber = "CAT 1";
  QString barcode;
};

inline QJsonArray Credit(const QString& name, const QString& id = {}) {
  QJsonObject artist{{"name", name}};
  if (!id.isEmpty()) artist["id"] = id;
  return QJsonArray{QJsonObject{{"name", name}, {"joinphrase", ""}, {"artist", artist}}};
}

inline QJsonObject MbReleaseJson(const MbRelease& r) {
  QJsonArray tracks;
  for (int i = 0; i < r.titles.size(); ++i) {
    const QString artist = r.trackArtists.value(i).isEmpty() ? r.artist : r.trackArtists[i];
    QJsonObject recording{{"title", r.titles[i]}};
    if (i < r.recordingIds.size()) recording["id"] = r.recordingIds[i];
    if (i < r.isrcs.size()) recording["isrcs"] = QJsonArray::fromStringList(r.isrcs[i]);
    QJsonObject track{
        {"position", i + 1}, {"number", QString::number(i + 1)}, {"title", r.titles[i]},
        {"length", 180000},  {"artist-credit", Credit(artist)},  {"recording", recording}};
    if (i < r.trackIds.size()) track["id"] = r.trackIds[i];
    tracks.append(track);
  }
  QJsonArray discs;
  if (!r.discId.isEmpty()) discs.append(QJsonObject{{"id", r.discId}});
  const QJsonObject medium{{"position", 1},
                           {"format", r.format},
                           {"track-count", r.titles.size()},
                           {"discs", discs},
                           {"tracks", tracks}};
  QJsonObject release{
      {"id", r.id},
      {"title", r.title},
      {"date", r.date},
      {"country", r.country},
      {"status", "Official"},
      {"artist-credit", Credit(r.artist, r.artistId)},
      {"label-info", QJsonArray{QJsonObject{{"catalog-number", r.catalogNumber},
                                            {"label", QJsonObject{{"name", r.label}}}}}},
      {"media", QJsonArray{medium}}};
  if (!r.releaseGroupId.isEmpty())
    release["release-group"] = QJsonObject{{"id", r.releaseGroupId}, {"title", r.title}};
  if (!r.barcode.isEmpty()) release["barcode"] = r.barcode;
  return release;
}

// The disc object a disc id lookup returns.
inline QByteArray MbDiscAnswer(const QString& discId, const QVector<MbRelease>& releases) {
  // An empty list of releases still gives a well-formed answer with an empty "releases" array. The
  // sector and offset counts are fixed and do not follow the releases' tracks.
  QJsonArray list;
  for (const MbRelease& r : releases) list.append(MbReleaseJson(r));
  return QJsonDocument(
             QJsonObject{
                 {"id", discId}, {"sectors", 100000}, {"offset-count", 1}, {"releases", list}})
      .toJson(QJsonDocument::Compact);
}

// The release list of a fuzzy TOC match.
inline QByteArray MbFuzzyAnswer(const QVector<MbRelease>& releases) {
  // Unlike the disc object, the top level has no disc id, and the count is taken from the list
  // itself.
  QJsonArray list;
  for (const MbRelease& r : releases) list.append(MbReleaseJson(r));
  return QJsonDocument(
             QJsonObject{{"release-count", list.size()}, {"release-offset", 0}, {"releases", list}})
      .toJson(QJsonDocument::Compact);
}

// A "cddb read" answer: status line, xmcd entry, terminating dot.
inline QByteArray CddbEntry(const QByteArray& category, const QByteArray& discId,
                            const QByteArray& dtitle, const QList<QByteArray>& titles,
                            const QByteArray& year = "1999") {
  // The byte arrays are copied in unchanged, so the caller chooses the encoding of titles and
  // artist.
  QByteArray out =
      "210 " + category + ' ' + discId + " CD database entry follows (until terminating `.')\r\n";
  // A single frame offset is written however many titles there are, so the entry's track count can
  // be told only from its TTITLE lines.
  out += "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\r\nDISCID=" + discId + "\r\n";
  out += "DTITLE=" + dtitle + "\r\nDYEAR=" + year + "\r\nDGENRE=Rock\r\n";
  // TTITLE numbers start at 0: three titles become TTITLE0 to TTITLE2, which readers report as
  // tracks 1 to 3.
  for (int i = 0; i < titles.size(); ++i)
    out += "TTITLE" + QByteArray::number(i) + '=' + titles[i] + "\r\n";
  out += "EXTD=\r\nPLAYORDER=\r\n.\r\n";
  return out;
}

}  // namespace qm::test
