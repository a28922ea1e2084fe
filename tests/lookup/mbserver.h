// A local server playing MusicBrainz for the command-line tests: every disc id lookup is answered
// with the releases the test sets, with that disc on their medium.
#pragma once

#include "answers.h"
#include "fakehttpserver.h"

namespace qm::test {

struct MbServer {
  QVector<MbRelease> releases;  // read by the server's thread
  int status = 200;
  FakeHttpServer server{[this](const HttpRequest& r) {
    if (!r.Path().startsWith("/ws/2/discid/")) return HttpResponse{404, "unknown", "text/plain"};
    const QString discId = QString::fromLatin1(r.Path().mid(13));
    QVector<MbRelease> list = releases;
    for (MbRelease& release : list) release.discId = discId;
    return HttpResponse{status, MbDiscAnswer(discId, list)};
  }};
};

// A release by "The Quays" from 2004 on the label "Tidewater".
inline MbRelease QuaysRelease(const QString& title, const QString& country,
                              const QStringList& titles) {
  MbRelease r;
  r.title = title;
  r.artist = "The Quays";
  r.date = "2004-06-01";
  r.country = country;
  r.label = "Tidewater";
  r.titles = titles;
  return r;
}

}  // namespace qm::test
