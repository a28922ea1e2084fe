// Limits on what a server can make the program download: at most a given size whatever the
// headers say, read as it arrives, and redirects followed only to the same scheme, host and port.
#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QNetworkRequest;

namespace qm::net {

// Where GuardReply lets a reply be redirected. Another server of the same scheme suits a file
// store that hands its files out from other hosts (the cover archive does); never from https
// down to http.
enum class Redirects { SameServer, SameScheme };

// Lets GuardReply decide on each redirect of the request's reply.
void PrepareRequest(QNetworkRequest* request);

// Reads `reply` as its data arrives and ends it (abort) when it announces or brings more than
// `maxBytes`, or when it is redirected to another scheme, host or port; a redirect within the
// same server is followed. The request must have been prepared with PrepareRequest. Call right
// after the request is sent, before connecting to the reply's finished; runs on the reply's
// thread.
void GuardReply(QNetworkReply* reply, qint64 maxBytes, Redirects redirects = Redirects::SameServer);

// What a guarded reply brought (at most its limit), read out of the reply: use it instead of
// reading the reply.
QByteArray GuardedBody(const QNetworkReply* reply);

// Why GuardReply ended the reply, to follow the server's name ("sent an answer larger than 4 MB",
// "redirected to another server (...), not followed"), or empty when it did not.
QString GuardRefusal(const QNetworkReply* reply);

}  // namespace qm::net
