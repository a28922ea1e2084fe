// A three-track disc, a local server playing MusicBrainz and GnuDB, and lookup options aimed at it.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrlQuery>

#include "answers.h"
#include "discfixture.h"
#include "fakehttpserver.h"
#include "lookupclient.h"
#include "lookupids.h"

namespace qm::test {

// Runs a real lookup client against a server on this machine, so a test sees both the requests
// sent and the result reported. The server's handler picks an answer from m_script by the
// request's path or query, and gives status 400 to a request it does not know. Run starts a
// client, waits for its Finished signal and hands back the result; RequestsWhere then filters what
// arrived. ThreeTrackIds supplies the disc, and a non-zero shift moves its second track's start to
// make a different one.
inline lookup::DiscIds ThreeTrackIds(int shift = 0) {
  lookup::DiscToc toc;
  toc.tracks = {{1, 0, false}, {2, 15000 + shift, false}, {3, 33000, false}};
  toc.leadOutLba = 51000;
  return *lookup::ComputeDiscIds(toc, nullptr);
}

// What the server answers, per service; the test sets these before the lookup starts.
struct ServerScript {
  HttpResponse musicBrainz{404, R"({"error":"Not found"})"};
  HttpResponse gnuQuery{200, "202 No match found\r\n", "text/plain"};
  HttpResponse gnuRead{200, "401 No such CD entry in database\r\n", "text/plain"};
};

inline bool IsMusicBrainz(const HttpRequest& r) {
  return r.Path().startsWith("/ws/2/discid/");
}
inline bool IsGnuQuery(const HttpRequest& r) {
  return r.Query().startsWith("cmd=cddb+query+");
}
inline bool IsGnuRead(const HttpRequest& r) {
  return r.Query().startsWith("cmd=cddb+read+");
}

class LookupTest : public ::testing::Test {
 protected:
  LookupTest()
      : m_server([this](const HttpRequest& r) {
          if (IsMusicBrainz(r)) return m_script.musicBrainz;
          if (r.Path() == "/~cddb/cddb.cgi" && IsGnuQuery(r)) return m_script.gnuQuery;
          if (r.Path() == "/~cddb/cddb.cgi" && IsGnuRead(r)) return m_script.gnuRead;
          return HttpResponse{400, "unexpected request", "text/plain"};
        }) {}

  // Both services get the same base URL, so the handler has to tell them apart by path and query.
  lookup::LookupOptions Options(int timeoutMs = lookup::kLookupTimeoutMs) const {
    return {QUrl(m_server.BaseUrl()), QUrl(m_server.BaseUrl()), timeoutMs,
            QString::fromStdString(m_dir.File("cache"))};
  }

  lookup::LookupResult Run(const lookup::DiscIds& ids, const lookup::LookupOptions& options) {
    lookup::LookupClient client(options);
    QSignalSpy spy(&client, &lookup::LookupClient::Finished);
    client.Start(ids);
    // The extra five seconds let a lookup that runs into its own timeout still report, so a
    // timeout comes back as a result and not as a failed wait.
    EXPECT_TRUE(spy.wait(options.timeoutMs + 5000));
    return spy.isEmpty() ? lookup::LookupResult{}
                         : spy.first().first().value<lookup::LookupResult>();
  }
  lookup::LookupResult Run() { return Run(m_ids, Options()); }

  QVector<HttpRequest> RequestsWhere(bool (*match)(const HttpRequest&)) const {
    QVector<HttpRequest> out;
    for (const HttpRequest& r : m_server.Requests())
      if (match(r)) out.append(r);
    return out;
  }

  // Has to stay declared ahead of m_server: members are built in this order and destroyed in
  // reverse, so the handler finds its answers for as long as the server lives.
  ServerScript m_script;  // read by the server's thread while a lookup runs
  TempDir m_dir;
  FakeHttpServer m_server;
  lookup::DiscIds m_ids = ThreeTrackIds();
};

inline MbRelease HarbourLights(const QString& discId) {
  MbRelease r;
  r.title = "Harbour Lights";
  r.artist = "The Quays";
  r.date = "2004-06-01";
  r.country = "GB";
  r.label = "Tidewater";
  r.discId = discId;
  r.titles = QStringList{"Pier", "Lantern", "Ebb Tide"};
  return r;
}

}  // namespace qm::test
