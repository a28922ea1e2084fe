// Whole lookups against a local server that answers as MusicBrainz and GnuDB do.
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "lookupcache.h"
#include "lookupfixture.h"
#include "lookupservice.h"
#include "lookuptext.h"

using namespace qm::lookup;
using namespace qm::test;
using qm::metadata::Source;

namespace {

// Runs complete lookups through the fixture's Run() against a local server whose replies come from
// m_script, then checks both the returned LookupResult and the requests the server recorded. The
// script has to be set before Run(). MusicBrainz is asked first, and GnuDB comes into play when
// MusicBrainz gives no release. Found discs are kept in a cache folder under their disc id, so a
// test that needs fresh requests uses another disc or clears the folder. The LookupCacheTest cases
// work on the cache directly, without a server, and the last test drives the lookup through
// LookupService and its signal.
TEST_F(LookupTest, OneMusicBrainzReleaseIsFoundByDiscIdWithTheTocForAFuzzyMatch) {
  m_script.musicBrainz = {200, MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz)})};
  const LookupResult result = Run();
  ASSERT_EQ(result.status, LookupStatus::Found) << result.message.toStdString();
  ASSERT_EQ(result.releases.size(), 1);
  EXPECT_EQ(result.releases[0].metadata.Track(3)->title.value, "Ebb Tide");
  EXPECT_FALSE(result.fromCache);

  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1);  // GnuDB is not asked
  const HttpRequest& r = requests[0];
  EXPECT_EQ(r.Path(), "/ws/2/discid/" + m_ids.musicBrainz.toLatin1());
  const QUrlQuery query(QString::fromLatin1(r.Query()));
  // QUrlQuery leaves a plus sign as it is, even when fully decoding, so the expected TOC text has
  // its spaces turned into pluses: "1 3 ..." is compared as "1+3+...".
  EXPECT_EQ(query.queryItemValue("toc", QUrl::FullyDecoded), m_ids.Toc(' ').replace(' ', '+'));
  EXPECT_EQ(query.queryItemValue("inc"), "recordings+artist-credits+labels+release-groups+isrcs");
  EXPECT_EQ(query.queryItemValue("fmt"), "json");
  const QString agent = QString::fromLatin1(r.headers.value("user-agent"));
  EXPECT_EQ(agent, UserAgent());
  // Comparing with UserAgent() alone would accept any text that function returns. The pattern
  // checks the form on its own: the name, a three-part version and a non-empty contact part in
  // brackets, as in "Quillmere/1.2.3 ( x )".
  EXPECT_TRUE(QRegularExpression(R"(^Quillmere/\d+\.\d+\.\d+ \( \S.* \)$)").match(agent).hasMatch())
      << agent.toStdString();
}

TEST_F(LookupTest, SeveralReleasesAreAllOffered) {
  // The second release differs from the first in country and label alone; two such near-equal
  // pressings must not be merged, and must keep the order of the answer.
  MbRelease us = HarbourLights(m_ids.musicBrainz);
  us.country = "US";
  us.label = "Driftwood";
  m_script.musicBrainz = {200,
                          MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz), us})};
  const LookupResult result = Run();
  ASSERT_EQ(result.status, LookupStatus::Found);
  ASSERT_EQ(result.releases.size(), 2);
  EXPECT_EQ(result.releases[0].country, "GB");
  EXPECT_EQ(result.releases[1].label, "Driftwood / CD");
}

TEST_F(LookupTest, ADiscMusicBrainzDoesNotKnowIsReadFromGnuDb) {
  // m_script.musicBrainz keeps its default here, which plays a server that does not know the disc.
  // The query reply names a category, a disc id and a title; the first two are what the later read
  // has to send back.
  m_script.gnuQuery = {200, "200 rock " + m_ids.cddb.toLatin1() + " The Quays / Harbour Lights\r\n",
                       "text/plain"};
  m_script.gnuRead = {200,
                      CddbEntry("rock", m_ids.cddb.toLatin1(), "The Quays / Harbour Lights",
                                {"Pier", "Lantern", "Ebb Tide"}),
                      "text/plain"};
  const LookupResult result = Run();
  ASSERT_EQ(result.status, LookupStatus::Found) << result.message.toStdString();
  ASSERT_EQ(result.releases.size(), 1);
  EXPECT_EQ(result.releases[0].metadata.album.value, "Harbour Lights");
  EXPECT_EQ(result.releases[0].metadata.album.source, Source::GnuDb);
  EXPECT_EQ(result.releases[0].metadata.Track(2)->title.value, "Lantern");

  const auto queries = RequestsWhere(IsGnuQuery), reads = RequestsWhere(IsGnuRead);
  ASSERT_EQ(queries.size(), 1);
  ASSERT_EQ(reads.size(), 1);
  QStringList offsets;
  for (int o : m_ids.offsets) offsets << QString::number(o);
  // The command carries the disc id, the track count, the offsets and the length in whole seconds,
  // at 75 sectors a second. The closing "&" makes the last number match in full, so an expected 20
  // does not pass for 200.
  const QString expected = QString("cmd=cddb+query+%1+3+%2+%3&")
                               .arg(m_ids.cddb, offsets.join('+'))
                               .arg(m_ids.leadOut / 75);
  EXPECT_TRUE(queries[0].Query().startsWith(expected.toLatin1())) << queries[0].Query().constData();
  EXPECT_TRUE(queries[0].Query().contains("&proto=6"));
  // The category "rock" can have come from nowhere but the query's reply, which shows that the
  // read follows the match it was given.
  EXPECT_TRUE(reads[0].Query().startsWith("cmd=cddb+read+rock+" + m_ids.cddb.toLatin1() + "&"));
}

// GnuDB files an enhanced CD under the whole disc: its id, its eleven offsets and its real
// length, and an entry that names the data track too; the release keeps the audio tracks.
TEST_F(LookupTest, AnEnhancedCdIsAskedOfGnuDbAsTheWholeDisc) {
  DiscToc toc;
  // Track starts as the drive counts them, without the 150 lead-in sectors; the eleventh is the
  // data track.
  const int starts[] = {0,      12617,  40337,  63075,  93260, 117965,
                        151715, 184190, 215110, 247305, 281585};
  for (int i = 0; i < 11; ++i) toc.tracks.append({i + 1, starts[i], i == 10});
  toc.leadOutLba = 333651;
  // The ids are computed from the table directly, so no drive or disc image is needed.
  const auto ids = ComputeDiscIds(toc, nullptr);
  ASSERT_TRUE(ids);
  QList<QByteArray> titles;
  // Ten songs and "Data" make eleven titles, the count GnuDB's whole-disc entry must have. With
  // ten titles the entry would not fit the eleven tracks that the query announces.
  for (int i = 1; i <= 10; ++i) titles << "Song " + QByteArray::number(i);
  titles << "Data";
  // The id can be read in parts: 0x9e is the digit sum 158, 0x1160 is 4448 seconds from the first
  // track to the lead-out, and 0x0b is the eleven tracks, data track included.
  m_script.gnuQuery = {200, "200 rock 9e11600b Recoil / Liquid\r\n", "text/plain"};
  m_script.gnuRead = {200, CddbEntry("rock", "9e11600b", "Recoil / Liquid", titles), "text/plain"};
  const LookupResult result = Run(*ids, Options());
  ASSERT_EQ(result.status, LookupStatus::Found) << result.message.toStdString();
  ASSERT_EQ(result.releases.size(), 1);
  const auto& tracks = result.releases[0].metadata.tracks;
  ASSERT_EQ(tracks.size(), 10);
  EXPECT_EQ(tracks.back().title.value, "Song 10");

  const auto queries = RequestsWhere(IsGnuQuery);
  ASSERT_EQ(queries.size(), 1);
  QStringList offsets;
  // Offsets sent to GnuDB include the lead-in: the first start, 0, becomes 150 and the last,
  // 281585, becomes 281735.
  for (int start : starts) offsets << QString::number(start + 150);
  // 333801 is the lead-out 333651 plus 150, and 333801 / 75 gives 4450. That is two seconds more
  // than the 4448 inside the id, which leaves out the lead-in.
  const QString expected =
      QString("cmd=cddb+query+9e11600b+11+%1+%2&").arg(offsets.join('+')).arg(333801 / 75);
  EXPECT_TRUE(queries[0].Query().startsWith(expected.toLatin1())) << queries[0].Query().constData();
}

TEST_F(LookupTest, ALatin1GnuDbEntryIsDecoded) {
  // The match is titled just "x", so the names checked below must come from the entry that is
  // read, not from the query's reply.
  m_script.gnuQuery = {200, "200 misc " + m_ids.cddb.toLatin1() + " x\r\n", "text/plain"};
  m_script.gnuRead = {200,
                      CddbEntry("misc", m_ids.cddb.toLatin1(), "Ma\xefvas / Caf\xe9 \xe0 l'aube",
                                {"\xc9t\xe9", "Hiver", "No\xebl"}),
                      "text/plain; charset=ISO-8859-1"};
  const LookupResult result = Run();
  ASSERT_EQ(result.status, LookupStatus::Found) << result.message.toStdString();
  // Expected texts are spelled as UTF-8 bytes while the entry holds Latin-1: the single byte \xef
  // sent by the server has to arrive as the character written \xc3\xaf here.
  EXPECT_EQ(result.releases[0].metadata.albumArtist.value, QString::fromUtf8("Ma\xc3\xafvas"));
  EXPECT_EQ(result.releases[0].metadata.album.value,
            QString::fromUtf8("Caf\xc3\xa9 \xc3\xa0 l'aube"));
  EXPECT_EQ(result.releases[0].metadata.Track(1)->title.value,
            QString::fromUtf8("\xc3\x89t\xc3\xa9"));
}

TEST_F(LookupTest, OutcomesWithoutAReleaseGiveOneQuietLine) {
  struct Case {
    const char* name;
    ServerScript script;
    LookupStatus status;
    const char* message;
  };
  // The script's initialisers give MusicBrainz's reply first and GnuDB's after it; what is omitted
  // keeps the default, a server that does not know the disc. So in the malformed and too large
  // cases GnuDB merely has no match, yet the outcome is Failed: one server's failure outweighs the
  // other's "unknown". The 5 MB of blanks must be reported for their size, not as bad JSON.
  const Case cases[] = {
      {"both unknown", {}, LookupStatus::NotFound, "No disc information found online"},
      {"malformed answer",
       {{200, "{\"releases\": [ {\"id\": "}},
       LookupStatus::Failed,
       "Disc lookup failed: MusicBrainz sent malformed JSON"},
      {"server errors",
       {{503, "busy"}, {500, "oops", "text/plain"}},
       LookupStatus::Failed,
       "Disc lookup failed: MusicBrainz answered HTTP 503; GnuDB answered HTTP 500"},
      {"too large",
       {{200, QByteArray(5 * 1024 * 1024, ' ')}},
       LookupStatus::Failed,
       "Disc lookup failed: MusicBrainz sent an answer larger than 4 MB"},
  };
  int shift = 0;
  for (const Case& c : cases) {
    m_script = c.script;
    const LookupResult result = Run(ThreeTrackIds(++shift), Options());  // a new disc: no cache
    EXPECT_EQ(result.status, c.status) << c.name;
    // Compared by its beginning, which leaves room for further detail after the listed text.
    EXPECT_TRUE(result.message.startsWith(c.message))
        << c.name << ": " << result.message.toStdString();
    EXPECT_FALSE(result.message.contains('\n')) << c.name;
    EXPECT_TRUE(result.releases.isEmpty()) << c.name;
  }
}

// Whatever the headers say, an answer stops at the size limit; a redirect leads only to another
// path of the same server.
TEST_F(LookupTest, EndlessAnswersAndRedirectsToAnotherServerAreRefused) {
  // This server would hand out a perfectly good release, so a client that followed the redirect
  // would end as Found and fail the test visibly.
  FakeHttpServer other([this](const HttpRequest&) {
    return HttpResponse{200, MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz)})};
  });
  // Host and path prefix stay as MusicBrainz's own; the port is what makes it another server.
  const QByteArray elsewhere = other.BaseUrl().toLatin1() + "/ws/2/discid/x";
  // The two endless bodies give no total length in advance, so the limit can take effect only by
  // counting the bytes as they arrive.
  const struct {
    const char* name;
    HttpResponse musicBrainz;
    QString message;
  } cases[] = {
      {"chunked without end",
       {.body = "{\"releases\": [", .endless = HttpResponse::Endless::Chunked},
       "MusicBrainz sent an answer larger than 4 MB"},
      {"unsized without end",
       {.body = "{\"releases\": [", .endless = HttpResponse::Endless::Unsized},
       "MusicBrainz sent an answer larger than 4 MB"},
      {"redirect to another port",
       {.status = 302, .location = elsewhere},
       "MusicBrainz redirected to another server (" + elsewhere + "), not followed"},
  };
  int shift = 0;
  for (const auto& c : cases) {
    m_script.musicBrainz = c.musicBrainz;
    const LookupResult result = Run(ThreeTrackIds(++shift), Options());
    EXPECT_EQ(result.status, LookupStatus::Failed) << c.name;
    EXPECT_EQ(result.message, "Disc lookup failed: " + c.message) << c.name;
  }
  // The message alone would not prove that the redirect was left alone; the other server must not
  // have seen a request.
  EXPECT_EQ(other.RequestCount(), 0);
  // Two cases stream without end, hence the factor 2. Each may send the limit plus 24 << 20, or
  // 25165824 bytes, because data already under way when the client stops reading counts as sent
  // too.
  EXPECT_LT(m_server.EndlessBytesSent(), 2 * (kMaxAnswerBytes + (24 << 20)));
}

TEST_F(LookupTest, AServerThatNeverAnswersEndsTheLookupAtTheTimeout) {
  m_script.musicBrainz.silent = true;
  // The timeout is in milliseconds: 1500 is reported as "1.5 seconds".
  const LookupResult result = Run(m_ids, Options(1500));
  EXPECT_EQ(result.status, LookupStatus::Failed);
  EXPECT_EQ(result.message, "Disc lookup failed: no answer within 1.5 seconds");
  // One request means that the lookup neither tried again nor turned to GnuDB once its time had
  // run out.
  EXPECT_EQ(m_server.RequestCount(), 1);
}

TEST_F(LookupTest, MusicBrainzIsAskedAtMostOncePerSecond) {
  m_script.musicBrainz = {200, MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz)})};
  LookupOptions options = Options();
  // An empty folder name turns the cache off. With it on, the second and third run of the same
  // disc would be answered from disk and one request would be left to measure.
  options.cacheFolder.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Run(m_ids, options).status, LookupStatus::Found);
  const auto requests = RequestsWhere(IsMusicBrainz);
  ASSERT_EQ(requests.size(), 3);
  // Times are taken where requests arrive, so 10 ms of the full second are allowed for jitter. The
  // gap has to hold between separate Run() calls, not merely within one lookup.
  for (int i = 1; i < 3; ++i)
    EXPECT_GE(requests[i].receivedMs - requests[i - 1].receivedMs, 990) << "request " << i;
}

TEST_F(LookupTest, AFoundDiscIsAnsweredFromTheCacheNextTime) {
  m_script.musicBrainz = {200, MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz)})};
  ASSERT_EQ(Run().status, LookupStatus::Found);
  ASSERT_EQ(m_server.RequestCount(), 1);
  EXPECT_TRUE(QFile::exists(LookupCache(Options().cacheFolder).FileFor(m_ids.musicBrainz)));

  // From here the server can only fail, so a found release must come from the cache; the unchanged
  // request count below shows that the server was not even asked.
  m_script.musicBrainz = {500, ""};
  const LookupResult again = Run();
  ASSERT_EQ(again.status, LookupStatus::Found);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(m_server.RequestCount(), 1);
  ASSERT_EQ(again.releases.size(), 1);
  EXPECT_EQ(again.releases[0].metadata.Track(2)->title.value, "Lantern");
  // The stored file has to keep where a value came from: a title read back still counts as
  // MusicBrainz's.
  EXPECT_EQ(again.releases[0].metadata.Track(2)->title.source, Source::MusicBrainz);
  EXPECT_EQ(again.releases[0].label, "Tidewater / CD");
}

// A three-track release as the cache stores it.
Release CachedRelease(const QString& id = {}) {
  Release r;
  r.id = id;
  r.title = "Harbour Lights";
  for (int n = 1; n <= 3; ++n) {
    qm::metadata::TrackMetadata t;
    // Numbers run from 1 to 3, so the release fits a Load() for three tracks.
    t.number = n;
    t.title = {"T", Source::MusicBrainz};
    r.metadata.tracks.append(t);
  }
  return r;
}

TEST(LookupCacheTest, LivesUnderTheUsersCacheFolderAndRefusesDamagedFiles) {
  TempDir dir;
  // The variable must be set before DefaultFolder() looks up the cache location. It is removed
  // again once the folder name is held, so that later tests in this process do not pick it up.
  qputenv("XDG_CACHE_HOME", dir.path().c_str());
  const QString folder = LookupCache::DefaultFolder();
  EXPECT_EQ(folder, QString::fromStdString(dir.File("Quillmere/discs")));
  qunsetenv("XDG_CACHE_HOME");

  LookupCache cache(folder);
  const DiscIds ids = ThreeTrackIds();
  // Text that is not a disc id yields no file name at all, instead of a path that climbs out of
  // the folder.
  EXPECT_TRUE(cache.FileFor("../../etc/passwd").isEmpty());
  EXPECT_FALSE(cache.Load(ids.musicBrainz, 3));
  ASSERT_TRUE(cache.Store(ids.musicBrainz, {CachedRelease()}));
  EXPECT_TRUE(cache.Load(ids.musicBrainz, 3));
  EXPECT_FALSE(cache.Load(ids.musicBrainz, 4)) << "a file for another track count";
  QFile file(cache.FileFor(ids.musicBrainz));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The JSON breaks off after "tracks", as after an interrupted write. The same file loaded a
  // moment ago, so the refusal below is due to the damage; closing it first gets the bytes to
  // disk.
  file.write("{\"format\":1,\"releases\":[{\"tracks\":");
  file.close();
  EXPECT_FALSE(cache.Load(ids.musicBrainz, 3));
}

TEST(LookupCacheTest, KeepsTheReleasesIdsAndIsrcs) {
  TempDir dir;
  LookupCache cache(QString::fromStdString(dir.File("discs")));
  const DiscIds ids = ThreeTrackIds();
  Release r = CachedRelease("a");
  r.metadata.release = {.releaseId = "0b3a6e1c-0000-4000-8000-000000000001",
                        .releaseGroupId = "group",
                        .albumArtistIds = {"artist 1", "artist 2"},
                        .date = "2004-06-01",
                        .label = "Tidewater",
                        .catalogNumber = "TIDE 7"};
  // The list counts from 0 while Track() takes a track number, so tracks[1] here is Track(2)
  // below.
  r.metadata.tracks[1].recordingId = "recording 2";
  r.metadata.tracks[1].releaseTrackId = "track 2";
  r.metadata.tracks[2].isrc = {"GBAYE0400003", Source::MusicBrainz};
  ASSERT_TRUE(cache.Store(ids.musicBrainz, {r}));
  const auto loaded = cache.Load(ids.musicBrainz, 3);
  ASSERT_TRUE(loaded && loaded->size() == 1);
  const qm::metadata::DiscMetadata& m = loaded->first().metadata;
  EXPECT_EQ(m.release.releaseId, r.metadata.release.releaseId);
  EXPECT_EQ(m.release.releaseGroupId, "group");
  EXPECT_EQ(m.release.albumArtistIds, (QStringList{"artist 1", "artist 2"}));
  EXPECT_EQ(m.release.date, "2004-06-01");
  EXPECT_EQ(m.release.label, "Tidewater");
  EXPECT_EQ(m.release.catalogNumber, "TIDE 7");
  EXPECT_EQ(m.Track(2)->recordingId, "recording 2");
  EXPECT_EQ(m.Track(2)->releaseTrackId, "track 2");
  EXPECT_EQ(m.Track(3)->isrc.value, "GBAYE0400003");
  // Track 1 was stored without ids and must come back that way, not with its neighbour's.
  EXPECT_TRUE(m.Track(1)->recordingId.isEmpty());
}

TEST(LookupCacheTest, RemembersTheChosenReleaseWhileAnAnswerStillHoldsIt) {
  TempDir dir;
  LookupCache cache(QString::fromStdString(dir.File("discs")));
  const DiscIds ids = ThreeTrackIds();
  EXPECT_FALSE(cache.RememberChoice(ids.musicBrainz, "b")) << "nothing stored for the disc yet";
  ASSERT_TRUE(cache.Store(ids.musicBrainz, {CachedRelease("a"), CachedRelease("b")}));
  // Without a remembered choice the answer is empty; the first release is not taken as a default.
  EXPECT_EQ(cache.ChosenRelease(ids.musicBrainz), QString());
  ASSERT_TRUE(cache.RememberChoice(ids.musicBrainz, "b"));
  EXPECT_EQ(cache.ChosenRelease(ids.musicBrainz), "b");
  // Recording the choice must leave the stored releases themselves intact.
  ASSERT_EQ(cache.Load(ids.musicBrainz, 3)->size(), 2);
  struct Case {
    const char* name;
    QVector<QString> stored;
    const char* chosen;
  };
  // Both cases act on the same cache in this order, so the second starts with "b" still chosen.
  // Storing a new answer carries the choice over while its id is in the list and drops it
  // otherwise.
  const Case cases[] = {{"a new answer that still holds it", {"a", "b", "c"}, "b"},
                        {"an answer without it", {"a", "c"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVector<Release> releases;
    for (const QString& id : c.stored) releases.append(CachedRelease(id));
    ASSERT_TRUE(cache.Store(ids.musicBrainz, releases));
    EXPECT_EQ(cache.ChosenRelease(ids.musicBrainz), QLatin1String(c.chosen));
  }
}

TEST_F(LookupTest, TheServiceAnswersOnItsOwnThreadAndOnlyForTheLatestDisc) {
  m_script.musicBrainz = {200, MbDiscAnswer(m_ids.musicBrainz, {HarbourLights(m_ids.musicBrainz)})};
  LookupService service(Options());
  QThread* answeredOn = nullptr;
  // Passing the service as context object makes the lambda run in the thread the service lives in,
  // which is the test's own.
  QObject::connect(&service, &LookupService::Finished, &service,
                   [&](const LookupResult&) { answeredOn = QThread::currentThread(); });
  // The spy has to exist before the first Start(), or an early signal could be missed.
  QSignalSpy spy(&service, &LookupService::Finished);
  // This disc is replaced by the next Start() before the event loop has run, so its result must
  // not be reported.
  service.Start(ThreeTrackIds(7));
  service.Start(m_ids);
  ASSERT_TRUE(spy.wait(10000));
  // wait() returns at the first signal. The extra 300 ms let a late result for the first disc show
  // itself before the signals are counted.
  QTest::qWait(300);
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy.first().first().value<LookupResult>().discId, m_ids.musicBrainz);
  EXPECT_EQ(answeredOn, QThread::currentThread());
}

}  // namespace
