// Asks the AccurateRip database for a disc's file over HTTP: one GET of the file's path under the
// base URL, nothing else sent, five seconds at most.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "discids.h"

namespace qm::verify {

constexpr int kArTimeoutMs = 5000;
constexpr char kArDefaultBaseUrl[] = "http://www.accuraterip.com/accuraterip/";
constexpr char kArBaseUrlVariable[] = "QUILLMERE_ACCURATERIP_URL";

enum class FetchStatus { Found, NotFound, Failed };

struct FetchResult {
  FetchStatus status = FetchStatus::Failed;
  QByteArray body;  // Found
  QString reason;   // Failed: what went wrong ("timed out after 5 s", the HTTP status...)
};

// The base URL, from QUILLMERE_ACCURATERIP_URL or the public database, ending in '/'.
QUrl ArBaseUrl();
QUrl ArFileUrl(const DiscIds& ids);

// Fetches the disc's file, running a local event loop until the answer or the timeout. Needs a
// QCoreApplication; runs on the calling thread.
FetchResult FetchArFile(const DiscIds& ids, int timeoutMs = kArTimeoutMs);

}  // namespace qm::verify
