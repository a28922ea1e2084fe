// The database's lookup and parity download against a server on 127.0.0.1: what is sent, what
// each answer gives, and nothing sent with lookups off.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "ctdbclient.h"
#include "ctdbparity.h"
#include "ctdbreference.h"
#include "disccheck.h"
#include "fakehttpserver.h"

namespace {

using qm::lookup::CtdbLookupStatus;
using qm::test::FakeHttpServer;
using qm::test::HttpRequest;
using qm::test::HttpResponse;

// The third track is flagged as data, which the query has to show as a minus sign before its
// start: "0:11413:-45713:55220", with the lead-out last.
qm::lookup::DiscToc Toc() {
  qm::lookup::DiscToc toc;
  toc.tracks = {{1, 0, false}, {2, 11413, false}, {3, 45713, true}};
  toc.leadOutLba = 55220;
  return toc;
}

// The parity address is a path without a host, so the client has to resolve it against the
// server's root; a request under "/ctdb" would get a 404 from the fixture.
const QByteArray kEntries =
    R"(<ctdb xmlns="http://db.cuetools.net/ns/mmd-1.0#"><entry confidence="4" crc32="a1b2c3d4" )"
    R"(hasparity="/parity/7" id="7" npar="8" parity="" stride="5880" toc="0:11413:-45713:55220"/>)"
    R"(</ctdb>)";

// Points the client at a local server through the environment. The server is a member, so it is
// already built when SetUp asks for its address.
class CtdbClient : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv(qm::lookup::kCtdbBaseUrlVariable, (m_server.BaseUrl() + "/ctdb").toUtf8());
  }
  // The variable belongs to the whole process, so leaving it set would send later tests to a
  // server that is gone.
  void TearDown() override { qunsetenv(qm::lookup::kCtdbBaseUrlVariable); }

  // The server's handler reads this and the parity file through `this`. Both are declared before
  // the server, so they are built before it and outlive it.
  HttpResponse m_response{200, kEntries, "text/xml"};
  QByteArray m_parityFile;
  // The answer is picked when a request comes in, so a test may change the members up to its
  // lookup. Parity is matched on the whole target, the lookup on its path alone because a query
  // follows it.
  FakeHttpServer m_server{[this](const HttpRequest& r) {
    if (r.target == "/parity/7") return HttpResponse{200, m_parityFile, "application/octet-stream"};
    return r.Path() == "/ctdb/lookup2.php" ? m_response : HttpResponse{404, "no"};
  }};
};

TEST_F(CtdbClient, SendsOnlyTheTocAndTheProgramsName) {
  const qm::lookup::CtdbAnswer answer = qm::lookup::LookUpCtdb(Toc(), true);
  ASSERT_EQ(answer.status, CtdbLookupStatus::Found) << answer.reason.toStdString();
  ASSERT_EQ(answer.entries.size(), 1);
  EXPECT_EQ(answer.entries[0].crc, 0xa1b2c3d4u);
  // This must hold before front() is called, which needs at least one request.
  ASSERT_EQ(m_server.RequestCount(), 1);
  const HttpRequest request = m_server.Requests().front();
  const QUrlQuery query(QString::fromLatin1(request.Query()));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("toc")), QStringLiteral("0:11413:-45713:55220"));
  QStringList keys;
  for (const auto& [key, value] : query.queryItems()) keys << key;
  // The lists are compared in order, so an added, missing or moved parameter fails the test.
  EXPECT_EQ(keys, (QStringList{"version", "ctdb", "fuzzy", "metadata", "toc"}));
  EXPECT_TRUE(request.headers.value("user-agent").startsWith("Quillmere/"));
  // A parenthesis would open a user-agent comment, the usual place for details of the user's
  // system.
  EXPECT_FALSE(request.headers.value("user-agent").contains('('));
  EXPECT_FALSE(request.headers.contains("cookie"));
}

struct AnswerCase {
  const char* name;
  HttpResponse response;
  CtdbLookupStatus status;
  const char* reason;  // a part of it
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the case.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class CtdbServed : public CtdbClient, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CtdbServed, GivesItsStatus) {
  m_response = GetParam().response;
  // The limit is in milliseconds: 1000 here is the "1 s" that the silent case expects in its
  // reason.
  const qm::lookup::CtdbAnswer answer = qm::lookup::LookUpCtdb(Toc(), true, 1000);
  EXPECT_EQ(answer.status, GetParam().status);
  EXPECT_NE(answer.reason.indexOf(QLatin1String(GetParam().reason)), -1)
      << answer.reason.toStdString();
  // One request even after an error or a timeout: the lookup doesn't retry.
  EXPECT_EQ(m_server.RequestCount(), 1);
}

// A 404 and a well-formed answer without entries both mean that the disc is unknown; other trouble
// is a failure with a reason. The endless body is chunked and so announces no length, which means
// the size limit has to be applied while reading.
INSTANTIATE_TEST_SUITE_P(
    Answers, CtdbServed,
    ::testing::Values(
        AnswerCase{"not_found", {404, "Not Found"}, CtdbLookupStatus::NotFound, ""},
        AnswerCase{"no_entries", {200, "<ctdb/>"}, CtdbLookupStatus::NotFound, ""},
        AnswerCase{"malformed",
                   {200, "<ctdb><entry crc32="},
                   CtdbLookupStatus::Failed,
                   "the database's answer was refused: the answer is not well-formed XML"},
        AnswerCase{"server_error", {500, "oops"}, CtdbLookupStatus::Failed, "HTTP 500"},
        AnswerCase{"silent",
                   {200, {}, "text/xml", true},
                   CtdbLookupStatus::Failed,
                   "no answer within 1 s"},
        AnswerCase{"endless",
                   {200, "<ctdb>", "text/xml", false, {}, HttpResponse::Endless::Chunked},
                   CtdbLookupStatus::Failed,
                   "larger than 1 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CtdbClient, NothingIsSentWithLookupsOff) {
  const qm::lookup::CtdbAnswer answer = qm::lookup::LookUpCtdb(Toc(), false);
  EXPECT_EQ(answer.status, CtdbLookupStatus::Off);
  // The entry has an address the server would answer, so only the switch holds the download back.
  // The count below covers both calls.
  qm::lookup::CtdbEntry entry;
  entry.parityUrl = QStringLiteral("/parity/7");
  EXPECT_TRUE(qm::lookup::FetchCtdbParity(entry, 16, false).parity.isEmpty());
  EXPECT_EQ(m_server.RequestCount(), 0);
}

// The size is big-endian and counts its own four bytes and the name's four: Box("ftyp", "CTDB")
// starts with 00 00 00 0c, 12 bytes in all. The name must have four characters, hence the space in
// "PAR ".
QByteArray Box(const char* name, const QByteArray& body) {
  const quint32 size = quint32(body.size() + 8);
  QByteArray head(4, '\0');
  for (int i = 0; i < 4; ++i) head[i] = char(size >> (24 - 8 * i));
  return head + QByteArray(name, 4) + body;
}

struct ParityCase {
  const char* name;
  QByteArray file;
  bool ok;
};

void PrintTo(const ParityCase& c, std::ostream* os) {
  *os << c.name;
}

class ParityServed : public CtdbClient, public ::testing::WithParamInterface<ParityCase> {};

// Sixteen bytes, the size that the tests ask FetchCtdbParity for.
const QByteArray kParity = QByteArray("0123456789abcdef");

TEST_P(ParityServed, IsTakenFromEitherForm) {
  m_parityFile = GetParam().file;
  qm::lookup::CtdbEntry entry;
  entry.parityUrl = QStringLiteral("/parity/7");
  const qm::lookup::ParityDownload got = qm::lookup::FetchCtdbParity(entry, 16, true);
  // A refused file gives no parity and a reason, a good one the parity and no reason; never a part
  // of the data.
  EXPECT_EQ(got.parity, GetParam().ok ? kParity : QByteArray());
  EXPECT_EQ(got.reason.isEmpty(), GetParam().ok) << got.reason.toStdString();
}

// The chopped case loses the file's last three bytes, so the sizes of the CTDB, DISC and PAR boxes
// all reach past its end. The wrong size is one byte short of the sixteen asked for.
INSTANTIATE_TEST_SUITE_P(
    Files, ParityServed,
    ::testing::Values(
        ParityCase{"bare", kParity, true},
        ParityCase{"boxed",
                   Box("ftyp", "CTDB") +
                       Box("CTDB", Box("HEAD", Box("VERS", "\0\0\1\1")) +
                                       Box("DISC", Box("CONF", "\0\0\0\1") + Box("PAR ", kParity))),
                   true},
        ParityCase{"box_too_long",
                   Box("ftyp", "CTDB") + Box("CTDB", Box("DISC", Box("PAR ", kParity))).chopped(3),
                   false},
        ParityCase{"wrong_size", kParity.left(15), false},
        ParityCase{"not_ctdb", Box("ftyp", "ABCD") + Box("CTDB", Box("DISC", Box("PAR ", kParity))),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The session's whole check: the reader's blocks in, one lookup, and the verdict out.
TEST_F(CtdbClient, DiscCheckVerifiesWhatTheReaderFed) {
  qm::lookup::DiscToc toc;
  toc.tracks = {{1, 0, false}, {2, 60, false}};
  toc.leadOutLba = 130;
  QString error;
  std::unique_ptr<qm::ctdb::DiscCheck> check = qm::ctdb::DiscCheck::ForToc(toc, &error);
  ASSERT_TRUE(check) << error.toStdString();
  // A sector holds 588 stereo samples of four bytes, 2352 bytes, so this audio fills exactly the
  // 130 sectors up to the lead-out.
  const qm::test::DiscAudio audio = qm::test::NoiseDisc(130 * 588, 17);
  const std::vector<uint8_t> bytes = audio.Bytes();
  for (size_t at = 0; at < bytes.size(); at += 2352 * 10)
    check->Observer().Add(bytes.data() + at, std::min<size_t>(2352 * 10, bytes.size() - at));
  // The entry carries the CRC worked out by the reference code. It is padded to eight digits
  // because the parser refuses a shorter one.
  m_response.body = QStringLiteral(
                        "<ctdb><entry confidence=\"6\" crc32=\"%1\" npar=\"8\" stride=\"5880\" "
                        "toc=\"0:60:130\"/></ctdb>")
                        .arg(qm::test::ReferenceDiscCrc(audio, 0), 8, 16, QLatin1Char('0'))
                        .toUtf8();
  const qm::ctdb::CtdbVerdict verdict = check->Verify(true);
  EXPECT_EQ(verdict.Text(), QStringLiteral("CTDB: accurately ripped (confidence 6)"));
  EXPECT_EQ(check->TocId().size(), 28);
  EXPECT_EQ(check->StartLba(), 0);
  EXPECT_EQ(check->layout().Samples(), 130u * 588);
  EXPECT_FALSE(check->KeptParityFile().isEmpty());
  EXPECT_EQ(m_server.RequestCount(), 1);

  // The lead-out now lies before track 2, which starts at sector 60, so no check can be made.
  toc.leadOutLba = 10;
  EXPECT_FALSE(qm::ctdb::DiscCheck::ForToc(toc, &error));
  EXPECT_NE(error.indexOf(QLatin1String("lead-out")), -1) << error.toStdString();
}

}  // namespace
