// Where and how long the lookups ask, and who they say they are.
#pragma once

#include <QString>
#include <QUrl>

namespace qm::lookup {

// The whole lookup of a disc, every server and request included, ends within this time.
constexpr int kLookupTimeoutMs = 8000;

struct LookupOptions {
  QUrl musicBrainzUrl;  // base URL: the web service lives under <base>/ws/2/
  QUrl gnuDbUrl;        // base URL: the CDDB handler is <base>/~cddb/cddb.cgi
  int timeoutMs = kLookupTimeoutMs;
  QString cacheFolder;  // empty: no cache
};

// The public servers, or the base URLs in QUILLMERE_MUSICBRAINZ_URL and QUILLMERE_GNUDB_URL;
// the cache in its default folder.
LookupOptions LookupOptionsFromEnvironment();

// "Quillmere/<version> ( <contact> )", as MusicBrainz asks clients to name themselves.
QString UserAgent();

}  // namespace qm::lookup
