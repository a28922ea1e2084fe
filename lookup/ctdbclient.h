// The CUETools database's lookup: one GET of lookup2.php with the disc's TOC, nothing else sent
// but the program's name and version (the User-Agent), five seconds and kMaxCtdbAnswerBytes at
// most; and the download of an entry's parity. Both run on the calling thread (a
// QCoreApplication is needed) and send nothing when lookups are off.
#pragma once

#include <QUrl>

#include "ctdbparser.h"
#include "lookupids.h"

namespace qm::lookup {

constexpr int kCtdbTimeoutMs = 5000;
constexpr char kCtdbBaseUrlVariable[] = "QUILLMERE_CTDB_URL";
constexpr char kCtdbDefaultBaseUrl[] = "http://db.cuetools.net/";

enum class CtdbLookupStatus {
  Found,     // entries holds at least one entry
  NotFound,  // the database does not know the disc
  Failed,    // no usable answer; reason says why
  Off,       // lookups are off: nothing was sent
};

struct CtdbAnswer {
  CtdbLookupStatus status = CtdbLookupStatus::Failed;
  QVector<CtdbEntry> entries;
  QString reason;
};

// QUILLMERE_CTDB_URL or the public database, ending in '/'.
QUrl CtdbBaseUrl();
// <base>lookup2.php?version=3&ctdb=1&fuzzy=0&metadata=none&toc=<CtdbTocText>
QUrl CtdbLookupUrl(const DiscToc& toc);
// "Quillmere/<version>"
QByteArray CtdbUserAgent();

CtdbAnswer LookUpCtdb(const DiscToc& toc, bool lookupsOn, int timeoutMs = kCtdbTimeoutMs);

struct ParityDownload {
  QByteArray parity;  // parityBytes, empty on failure
  QString reason;
};

// The entry's parity from its address (a path is taken on the database's server).
ParityDownload FetchCtdbParity(const CtdbEntry& entry, int parityBytes, bool lookupsOn,
                               int timeoutMs = kCtdbTimeoutMs);

}  // namespace qm::lookup
