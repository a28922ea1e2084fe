// Front covers from a local server playing the Cover Art Archive: what is taken, what is refused
// with a quiet line, the cache, and a fetched cover embedded and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <atomic>

#include "albumcover.h"
#include "covercache.h"
#include "covercheck.h"
#include "coverfetcher.h"
#include "encodertesting.h"
#include "fakehttpserver.h"
#include "flacencoder.h"
#include "tagwriter.h"
#include "testimage.h"

namespace qm::coverart {
namespace {

using qm::test::HttpRequest;
using qm::test::HttpResponse;

// Runs the cover code against a local HTTP server. A test sets the answer the server gives, calls
// Fetch, and judges the CoverResult together with the server's request count, which shows whether
// the network or the cache was used. The cache lies in a temporary folder that belongs to the
// fixture, so it starts empty in each test and is shared by the fetches within one. The checks of
// image bytes and of saving a cover beside the tracks call their functions directly, without the
// server.
const QString kRelease = "0b3a6e1c-0000-4000-8000-000000000001";
const QByteArray kFrontPath = "/release/0b3a6e1c-0000-4000-8000-000000000001/front-500";

// Width and height differ by default, so a mix-up of the two would show in the tests that expect
// 50 and 40.
QByteArray ImageBytes(const char* format, int width = 50, int height = 40) {
  return qm::test::ImageBytes(format, {width, height}, qRgb(20, 120, 200));
}

// A JPEG's start padded with a comment past 4 MB: a file that is too large whatever it holds.
QByteArray FiveMegabytes() {
  QByteArray bytes = ImageBytes("JPEG");
  // The zero bytes fill the file up to exactly 5,242,880 bytes. The genuine JPEG start stays in
  // front, so a check of the first bytes alone would not refuse it.
  bytes.append(5 * 1024 * 1024 - bytes.size(), '\0');
  return bytes;
}

class CoverArtTest : public ::testing::Test {
 protected:
  CoverArtTest()
      : m_server([this](const HttpRequest& r) {
          // The whole target: these requests have no query.
          if (r.target == kFrontPath) return m_answer;
          if (r.target == "/files/front.jpg") return m_file;
          // A request for an unexpected path fails the fetch, so a wrongly built address cannot
          // pass for a good one.
          return HttpResponse{400, "unexpected request", "text/plain"};
        }) {}

  // The folder is the same at each call within a test, so a second Fetch finds what the first one
  // stored.
  CoverOptions Options(int timeoutMs = kCoverTimeoutMs) const {
    return {QUrl(m_server.BaseUrl()), timeoutMs, QString::fromStdString(m_dir.File("covers"))};
  }

  // Makes a new fetcher for each call, so whatever a second fetch knows of the first comes from
  // the cache folder and not from the object.
  CoverResult Fetch(const CoverOptions& options, const QString& release = kRelease) {
    CoverFetcher fetcher(options);
    QSignalSpy spy(&fetcher, &CoverFetcher::Finished);
    fetcher.Start(release);
    // The wait counts only signals that arrive after it begins, so Finished has to be emitted from
    // the event loop and not inside Start. The extra 5 seconds let the fetcher's own deadline end
    // the fetch first.
    EXPECT_TRUE(spy.wait(options.timeoutMs + 5000));
    EXPECT_EQ(spy.size(), 1);
    // Without a signal the caller gets a default result, as first() on an empty spy would be
    // invalid.
    return spy.isEmpty() ? CoverResult{} : spy.first().first().value<CoverResult>();
  }
  CoverResult Fetch() { return Fetch(Options()); }

  // No lock guards it, so a test assigns it before it calls Fetch.
  HttpResponse m_answer;  // read by the server's thread during a fetch
  HttpResponse m_file;
  qm::test::TempDir m_dir;
  // Declared after the answers, so it is constructed once they exist and destroyed before them;
  // its handler reads them through this.
  qm::test::FakeHttpServer m_server;
};

struct TakenCase {
  const char* name;
  const char* format;
  const char* mime;
};

class CoverTakenTest : public CoverArtTest, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(CoverTakenTest, IsTakenWithItsTypeAndSizeAndCached) {
  const QByteArray bytes = ImageBytes(GetParam().format);
  // What the server calls it does not count.
  m_answer = {200, bytes, "application/octet-stream"};
  const CoverResult first = Fetch();
  ASSERT_TRUE(first.image) << first.message.toStdString();
  EXPECT_EQ(first.image->bytes, bytes);
  EXPECT_EQ(first.image->mimeType, GetParam().mime);
  EXPECT_EQ(first.image->width, 50);
  EXPECT_EQ(first.image->height, 40);
  EXPECT_FALSE(first.fromCache);
  EXPECT_EQ(first.source, m_server.BaseUrl() + QString::fromLatin1(kFrontPath));
  ASSERT_EQ(m_server.RequestCount(), 1);
  EXPECT_TRUE(m_server.Requests()[0].headers.value("user-agent").startsWith("Quillmere/"));

  // The server would still give the same answer, so equal bytes alone prove nothing: fromCache and
  // the unchanged request count show that the cache served this one.
  const CoverResult again = Fetch();
  ASSERT_TRUE(again.image);
  EXPECT_EQ(again.image->bytes, bytes);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(m_server.RequestCount(), 1);  // one request per release
  EXPECT_TRUE(CoverLogText(again).contains("50x40")) << CoverLogText(again).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Images, CoverTakenTest,
                         ::testing::Values(TakenCase{"Jpeg", "JPEG", "image/jpeg"},
                                           TakenCase{"Png", "PNG", "image/png"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  HttpResponse answer;
  const char* message;
  bool cachedAsNone;  // the archive said it has none: not asked again
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class CoverRefusedTest : public CoverArtTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CoverRefusedTest, GivesAQuietLineAndNoCover) {
  const RefusedCase& c = GetParam();
  m_answer = c.answer;
  const CoverResult result = Fetch();
  EXPECT_FALSE(result.image);
  EXPECT_EQ(result.message.toStdString(), c.message);
  EXPECT_EQ(CoverLogText(result), result.message);
  // The second result is ignored; only the count matters. After a 404 the remembered "none" keeps
  // it at 1, while any other refusal is asked again and makes it 2.
  Fetch();
  EXPECT_EQ(m_server.RequestCount(), c.cachedAsNone ? 1 : 2);
  // Holds both for a release remembered as having no cover and for one with nothing stored.
  EXPECT_TRUE(CoverCache(Options().cacheFolder).Load(kRelease).state != CoverCache::State::Cover);
}

// The messages are compared whole, so a change of wording in the fetcher has to be made here too.
// CutJpeg gives its length, 10, because the bytes contain a zero at which a plain C string would
// end after four.
INSTANTIATE_TEST_SUITE_P(
    Answers, CoverRefusedTest,
    ::testing::Values(
        RefusedCase{
            "NotFound", {404, "Not Found", "text/plain"}, "No cover art for this release", true},
        RefusedCase{"FiveMegabytes",
                    {200, FiveMegabytes(), "image/jpeg"},
                    "Cover art refused: the archive sent an answer larger than 4 MB",
                    false},
        RefusedCase{"HtmlCalledAnImage",
                    {200, "<!DOCTYPE html><html><body>Cover</body></html>", "image/jpeg"},
                    "Cover art refused: not a JPEG or PNG image",
                    false},
        RefusedCase{"CutJpeg",
                    {200, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "image/jpeg"},
                    "Cover art refused: the image cannot be decoded",
                    false},
        // Only to another server of the same scheme: never from https down to http.
        RefusedCase{"RedirectToAnotherScheme",
                    {307, {}, "text/plain", false, "https://127.0.0.1:1/front.jpg"},
                    "Cover art refused: the archive redirected to another server "
                    "(https://127.0.0.1:1/front.jpg), not followed",
                    false},
        RefusedCase{"ServerError",
                    {503, "busy", "text/plain"},
                    "Cover art not fetched: the archive answered HTTP 503",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The archive answers with a redirect to where its files live.
TEST_F(CoverArtTest, ARedirectToTheFileIsFollowed) {
  const QByteArray bytes = ImageBytes("JPEG");
  // The location is a bare path, so it resolves against the same server and reaches the handler's
  // second branch.
  m_answer = {307, {}, "text/plain", false, "/files/front.jpg"};
  m_file = {200, bytes, "image/jpeg"};
  const CoverResult result = Fetch();
  ASSERT_TRUE(result.image) << result.message.toStdString();
  EXPECT_EQ(result.image->bytes, bytes);
}

TEST_F(CoverArtTest, ASilentArchiveEndsAtTheDeadline) {
  m_answer = {200, {}, "image/jpeg", true};
  // The limit of 400 ms appears in the message as 0.4 seconds. Fetch itself would wait up to 5400
  // ms before failing the test.
  const CoverResult result = Fetch(Options(400));
  EXPECT_FALSE(result.image);
  EXPECT_EQ(result.message, "Cover art not fetched: no answer within 0.4 seconds");
}

TEST_F(CoverArtTest, AnIdThatIsNotAMusicBrainzReleaseIsNeverAsked) {
  // The first two ids contain slashes, which would change the path of a request or of a cache file
  // built from them; the last is null. Each has to be turned down with a message before a request
  // is made.
  for (const QString& id : {QString("rock/8a0b3c0d"), QString("../../etc/passwd"), QString()}) {
    const CoverResult result = Fetch(Options(), id);
    EXPECT_FALSE(result.image);
    EXPECT_FALSE(result.message.isEmpty());
  }
  EXPECT_EQ(m_server.RequestCount(), 0);
}

// The cache folder is anyone's to write: a damaged image there is fetched again.
TEST_F(CoverArtTest, ADamagedCachedCoverIsFetchedAgain) {
  const CoverCache cache(Options().cacheFolder);
  ASSERT_TRUE(cache.StoreCover(kRelease, {ImageBytes("JPEG"), "image/jpeg", 50, 40}));
  // This has to be the very file StoreCover wrote. Opening another name would create a new file,
  // and the intact JPEG would still be served from the cache.
  QFile damaged(Options().cacheFolder + "/" + kRelease + ".jpg");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("<html>not a picture</html>");
  damaged.close();
  // A PNG this time, so the fetched bytes cannot be mistaken for the JPEG stored earlier.
  const QByteArray bytes = ImageBytes("PNG");
  m_answer = {200, bytes, "image/png"};
  const CoverResult result = Fetch();
  ASSERT_TRUE(result.image);
  EXPECT_FALSE(result.fromCache);
  EXPECT_EQ(result.image->bytes, bytes);
  EXPECT_EQ(m_server.RequestCount(), 1);
}

TEST(CoverCheck, RefusesWhatIsNoCover) {
  // The picture of 12000 by 2 has few pixels in all, so it is the limit on a single side that
  // refuses it. The GIF needs its length, 13, because of the zeros inside it.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* why;
  } cases[] = {
      {"empty", {}, "not a JPEG or PNG image"},
      {"gif", QByteArray("GIF89a\x01\0\x01\0\0\0\0", 13), "not a JPEG or PNG image"},
      {"too large", FiveMegabytes(), "larger than 4 MB"},
      {"huge picture", ImageBytes("PNG", 12000, 2), "the image is larger than 10000 pixels a side"},
      {"cut png", ImageBytes("PNG").left(40), "the image cannot be decoded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString why;
    EXPECT_FALSE(CheckCover(c.bytes, &why));
    // Only the start is compared, so a reason may go on after the words given in the table.
    EXPECT_TRUE(why.startsWith(c.why)) << why.toStdString();
  }
}

// Fetched, embedded in a FLAC file and read back with FFmpeg: the archive's bytes, unchanged.
TEST_F(CoverArtTest, AFetchedCoverIsEmbeddedByteForByte) {
  const QByteArray bytes = ImageBytes("JPEG", 500, 500);
  m_answer = {200, bytes, "image/jpeg"};
  const CoverResult result = Fetch();
  ASSERT_TRUE(result.image);
  const QString flac = QString::fromStdString(m_dir.File("t.flac"));
  QString error;
  auto encoder = encoders::FlacEncoder::Create(flac, 5, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(0.5), 20000);
  // Destroys the encoder before WriteTags opens the same path, so that nothing is still writing
  // the file.
  encoder.reset();
  metadata::DiscMetadata disc;
  tagging::TrackFacts facts;
  facts.cover = result.image;
  ASSERT_TRUE(tagging::WriteTags(flac, flac, disc, 1, facts, &error)) << error.toStdString();
  const QString out = QString::fromStdString(m_dir.File("picture.bin"));
  // FFmpeg presents the embedded picture as a video stream. Copying it into the raw data format
  // writes the stored bytes with no re-encoding and no container, which the exact comparison below
  // needs.
  const auto run = encoders::test::RunTool(
      "ffmpeg", {"-v", "error", "-i", flac, "-map", "0:v:0", "-c", "copy", "-f", "data", out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QFile picture(out);
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  EXPECT_EQ(picture.readAll(), bytes);
}

// Each case may put a file in place first, then saves the cover. Equal bytes count as already
// there, while different ones, such as "my scan", are taken as the user's and left alone.
TEST(AlbumCover, IsSavedBesideTheTracksAndAUsersCoverIsKept) {
  const tagging::CoverImage jpeg{ImageBytes("JPEG"), "image/jpeg", 50, 40};
  const tagging::CoverImage png{ImageBytes("PNG"), "image/png", 50, 40};
  const struct {
    const char* name;
    const tagging::CoverImage* cover;
    const char* file;
    QByteArray before;  // the file's bytes before; null: no file
    AlbumCoverSaved saved;
  } cases[] = {
      {"jpeg", &jpeg, "cover.jpg", {}, AlbumCoverSaved::Written},
      {"png", &png, "cover.png", {}, AlbumCoverSaved::Written},
      {"the same again", &jpeg, "cover.jpg", jpeg.bytes, AlbumCoverSaved::AlreadyThere},
      {"the user's own", &jpeg, "cover.jpg", "my scan", AlbumCoverSaved::KeptUsers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so a cover.jpg from one case is not found by the next.
    qm::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QString path = folder + "/" + c.file;
    if (!c.before.isNull()) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.before);
    }
    QString error;
    EXPECT_EQ(SaveAlbumCover(folder, *c.cover, &error), c.saved) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Where a file was there before, its bytes have to be unchanged; otherwise the file holds the
    // cover's own.
    EXPECT_EQ(file.readAll(), c.before.isNull() ? c.cover->bytes : c.before);
    // The listing also shows that saving leaves no second visible file behind, such as a cover
    // under the other extension.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{c.file});
  }
  QString error;
  // A folder that does not exist gives Failed, and the error has to name the file that could not
  // be written.
  EXPECT_EQ(SaveAlbumCover("/nonexistent/folder", jpeg, &error), AlbumCoverSaved::Failed);
  EXPECT_TRUE(error.contains("cover.jpg")) << error.toStdString();
}

}  // namespace
}  // namespace qm::coverart
