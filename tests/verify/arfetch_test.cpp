// Verification against a database served by the test on 127.0.0.1: what each answer gives a
// track, that only the file's path is asked for, and that a silent server times out.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUrl>

#include "ardbfile.h"
#include "arserver.h"
#include "verification.h"

namespace {

using qm::test::ArServer;
using qm::test::DbEntry;
using qm::test::HttpAnswer;
using qm::test::HttpResponse;
using qm::verify::ArStatus;
using qm::verify::DatabaseAnswer;
using qm::verify::DiscIds;

// Fixed values, used both to build the served entries and to ask for them; an entry counts for
// this disc when its ids agree with these.
DiscIds Ids() {
  DiscIds ids;
  ids.audioTracks = 2;
  ids.id1 = 0x0001f2e3;
  ids.id2 = 0x00aa0bb1;
  ids.cddb = 0x0e00a102;
  return ids;
}

// Two different sums, so the version in a result tells which of them matched.
constexpr uint32_t kV1 = 0x01020304, kV2 = 0x0a0b0c0d;

qm::verify::ChecksumValues Sums() {
  qm::verify::ChecksumValues v;
  v.arV1 = kV1;
  v.arV2 = kV2;
  return v;
}

class ArFetch : public ::testing::Test {
 protected:
  // The variable points AskDatabase at the local server. m_server is a member, so it exists before
  // SetUp runs and its port is known by then.
  void SetUp() override { qputenv(qm::verify::kArBaseUrlVariable, m_server.BaseUrl().toUtf8()); }
  // The environment belongs to the whole process: a value left behind would send later tests to a
  // server that is gone.
  void TearDown() override { qunsetenv(qm::verify::kArBaseUrlVariable); }

  // The "/db/" must stay equal to the default prefix of ArServer::BaseUrl, or the request misses
  // the table and is answered as not found.
  QString Path() const { return QStringLiteral("/db/") + Ids().ArPath(); }

  ArServer m_server;
};

struct ServedCase {
  const char* name;
  HttpAnswer answer;
  ArStatus track1;
  int confidence;
  int version;
};

void PrintTo(const ServedCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring along.
class ArServed : public ArFetch, public ::testing::WithParamInterface<ServedCase> {};

TEST_P(ArServed, TrackResultFromTheServedFile) {
  const ServedCase& c = GetParam();
  m_server.Answer(Path(), c.answer);
  const DatabaseAnswer answer = qm::verify::AskDatabase(Ids());
  const auto result = answer.Judge(1, Sums());
  EXPECT_EQ(result.status, c.track1) << answer.Describe().toStdString();
  EXPECT_EQ(result.confidence, c.confidence);
  EXPECT_EQ(result.version, c.version);
  if (c.track1 == ArStatus::NotVerified) {
    EXPECT_FALSE(result.reason.isEmpty());
  }
  // One request per question, failures included: an error answer is not followed by another try.
  ASSERT_EQ(m_server.Requests().size(), 1);
}

// The entries stand one after another, as in a disc file with several pressings. Every entry
// carries the ids of Ids(); the inner pairs are confidence and checksum for track 1, then track 2.
QByteArray File(const std::vector<std::vector<qm::test::DbTrack>>& entries) {
  QByteArray out;
  for (const auto& e : entries) out += DbEntry(Ids(), e);
  return out;
}

// In "accurate" the first entry matches kV1, giving 17 and version 1. In "v2_only" 77 matches
// nothing and the second entry matches kV2, giving 5 and version 2. In "mismatch" neither entry
// matches, and the expected 30 is the higher of 8 and 30. The "truncated" entry has 1 + 12 + 2 * 9
// = 31 bytes cut to 26: track 1's record is still whole and would match, yet the answer must be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Answers, ArServed,
    ::testing::Values(
        ServedCase{"accurate",
                   {200, File({{{17, kV1}, {17, 5}}, {{3, 9}, {3, 9}}})},
                   ArStatus::Accurate,
                   17,
                   1},
        ServedCase{"v2_only",
                   {200, File({{{8, 77}, {8, 1}}, {{5, kV2}, {5, 2}}})},
                   ArStatus::Accurate,
                   5,
                   2},
        ServedCase{"mismatch",
                   {200, File({{{8, 77}, {8, 1}}, {{30, 78}, {30, 2}}})},
                   ArStatus::NotAccurate,
                   30,
                   0},
        ServedCase{"not_found", {404, "no such file"}, ArStatus::NotInDatabase, 0, 0},
        ServedCase{"server_error", {500, "oops"}, ArStatus::NotVerified, 0, 0},
        ServedCase{
            "truncated", {200, File({{{8, kV1}, {8, 1}}}).chopped(5)}, ArStatus::NotVerified, 0, 0},
        ServedCase{"another_disc",
                   {200,
                    [] {
                      // One flipped bit turns the CDDB id 0x0e00a102 into 0x0e00a002. Track 1's
                      // checksum matches, but it belongs to another disc and must not count.
                      DiscIds other = Ids();
                      other.cddb ^= 0x100;
                      return DbEntry(other, {{8, kV1}, {8, 1}});
                    }()},
                   ArStatus::NotVerified,
                   0,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArFetch, OnlyThePathIsSent) {
  m_server.Answer(Path(), {200, File({{{1, kV1}, {1, kV1}}})});
  // The answer is ignored on purpose; this test looks at the request the server received.
  qm::verify::AskDatabase(Ids());
  ASSERT_EQ(m_server.Requests().size(), 1);
  const QByteArray head = m_server.Requests().front();
  const QByteArray requestLine = head.left(head.indexOf("\r\n"));
  EXPECT_EQ(requestLine, "GET " + Path().toLatin1() + " HTTP/1.1");
  EXPECT_FALSE(head.contains("Cookie"));
  EXPECT_FALSE(head.contains("Authorization"));
  // Searches the whole head, so a query string would be caught in the request line or in a header.
  EXPECT_FALSE(head.contains('?'));
}

TEST_F(ArFetch, ASilentServerTimesOutAsNotVerified) {
  m_server.Answer(Path(), {200, {}, true});
  QElapsedTimer clock;
  clock.start();
  // The second argument is the time limit in milliseconds, kept short so the test ends soon.
  const DatabaseAnswer answer = qm::verify::AskDatabase(Ids(), 300);
  // 50 ms below the limit, as a timer may fire a little early. The lower bound shows that the call
  // really waited instead of failing at once.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_EQ(answer.kind, DatabaseAnswer::Kind::Unavailable);
  EXPECT_TRUE(answer.reason.contains(QStringLiteral("no answer"))) << answer.reason.toStdString();
  // With no entries to compare, a track is reported as not verified, which is different from not
  // accurate.
  EXPECT_EQ(answer.Judge(2, Sums()).status, ArStatus::NotVerified);
}

TEST_F(ArFetch, NoServerListeningIsNotVerified) {
  // Replaces the address from SetUp with a port where no server is expected, so the connection
  // itself fails; TearDown clears the variable as usual.
  qputenv(qm::verify::kArBaseUrlVariable, "http://127.0.0.1:1/db/");
  const DatabaseAnswer answer = qm::verify::AskDatabase(Ids());
  EXPECT_EQ(answer.kind, DatabaseAnswer::Kind::Unavailable);
  EXPECT_FALSE(answer.reason.isEmpty());
}

// However the server sends it, an answer larger than a disc file can be is refused at the size
// limit with the reason, and the download ends there.
TEST_F(ArFetch, AnAnswerWithoutEndIsRefusedAtTheSizeLimit) {
  for (const auto endless : {HttpResponse::Endless::Chunked, HttpResponse::Endless::Unsized}) {
    m_server.Answer(Path(), {.status = 200, .body = File({{{1, kV1}}}), .endless = endless});
    const DatabaseAnswer answer = qm::verify::AskDatabase(Ids());
    EXPECT_EQ(answer.kind, DatabaseAnswer::Kind::Unavailable) << int(endless);
    // The text names the limit, so it has to change together with kArMaxFileBytes.
    EXPECT_EQ(answer.reason, "the server sent an answer larger than 4 MB") << int(endless);
  }
  // Beyond the limit only what the network's buffers hold went out.
  EXPECT_LT(m_server.EndlessBytesSent(), 2 * (qm::verify::kArMaxFileBytes + (24 << 20)));
}

TEST_F(ArFetch, RedirectsAreFollowedOnlyWithinTheSameServer) {
  // Serves the same file at the same path as m_server, so a redirect wrongly followed would yield
  // a usable answer and be noticed.
  ArServer other;
  const QByteArray moved = File({{{6, kV1}, {6, kV1}}});
  m_server.Answer("/db/moved.bin", {200, moved});
  other.Answer("/db/moved.bin", {200, moved});
  const int port = QUrl(m_server.BaseUrl()).port();
  const struct {
    const char* name;
    QByteArray location;
    bool followed;
  } cases[] = {
      {"a path on the same server", "/db/moved.bin", true},
      {"the same server in full", "http://127.0.0.1:" + QByteArray::number(port) + "/db/moved.bin",
       true},
      {"another host name", "http://localhost:" + QByteArray::number(port) + "/db/moved.bin",
       false},
      {"another port", other.BaseUrl().toLatin1() + "moved.bin", false},
  };
  // Counts over both servers, adding 1 for each request line that asks for the moved file. The
  // request lists keep growing, so the loop compares the count before and after a call.
  auto movedRequests = [&] {
    int n = 0;
    for (const QByteArray& head : m_server.Requests() + other.Requests())
      n += head.startsWith("GET /db/moved.bin ");
    return n;
  };
  for (const auto& c : cases) {
    m_server.Answer(Path(), {.status = 302, .body = {}, .silent = false, .location = c.location});
    const int before = movedRequests();
    const DatabaseAnswer answer = qm::verify::AskDatabase(Ids());
    EXPECT_EQ(movedRequests() - before, c.followed ? 1 : 0) << c.name;
    if (c.followed) {
      // The redirect itself has an empty body, so entries can come from the moved file alone.
      EXPECT_EQ(answer.kind, DatabaseAnswer::Kind::Entries) << c.name;
    } else {
      EXPECT_EQ(answer.kind, DatabaseAnswer::Kind::Unavailable) << c.name;
      EXPECT_TRUE(answer.reason.startsWith("the server redirected to another server ("))
          << c.name << ": " << answer.reason.toStdString();
    }
  }
  EXPECT_TRUE(other.Requests().isEmpty());
}

TEST(ArUrl, DefaultIsThePublicDatabase) {
  // This test does without the fixture, so it clears the variable itself; a value set in the
  // surrounding environment would otherwise replace the default address.
  qunsetenv(qm::verify::kArBaseUrlVariable);
  // The directories 3/e/2 are the last three hex digits of id1, lowest first: 0x0001f2e3 ends in
  // 2, e, 3.
  EXPECT_EQ(qm::verify::ArFileUrl(Ids()).toString(),
            QStringLiteral("http://www.accuraterip.com/accuraterip/3/e/2/") + Ids().ArFileName());
}

}  // namespace
