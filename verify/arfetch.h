// Asks the AccurateRip database for a disc's file over HTTP: one GET of the file's path under the
// base URL, nothing else sent, five seconds and kArMaxFileBytes at most, redirects followed only
// within the same server.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "discids.h"
#include "fetch.h"

namespace qm::verify {

constexpr int kArTimeoutMs = 5000;
// A real disc file holds a few hundred entries at most; anything far larger is not one.
constexpr qint64 kArMaxFileBytes = 4 * 1024 * 1024;
constexpr char kArDefaultBaseUrl[] = "http://www.accuraterip.com/accuraterip/";
constexpr char kArBaseUrlVariable[] = "QUILLMERE_ACCURATERIP_URL";

using FetchStatus = net::FetchStatus;
using FetchResult = net::FetchAnswer;

// The base URL, from QUILLMERE_ACCURATERIP_URL or the public database, ending in '/'.
QUrl ArBaseUrl();
QUrl ArFileUrl(const DiscIds& ids);

// Fetches the disc's file, running a local event loop until the answer or the timeout. Needs a
// QCoreApplication; runs on the calling thread.
FetchResult FetchArFile(const DiscIds& ids, int timeoutMs = kArTimeoutMs);
// The same for any file under the base URL.
FetchResult FetchArUrl(const QUrl& url, int timeoutMs = kArTimeoutMs);

}  // namespace qm::verify
