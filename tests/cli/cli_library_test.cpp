// quillmere-rip's files ready for a music library: loudness gains, the release's cover, its ids
// and the disc's, against a local server playing MusicBrainz, the cover archive and AccurateRip.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "answers.h"
#include "ardbfile.h"
#include "arreference.h"
#include "clitest.h"
#include "cregister.h"
#include "fakehttpserver.h"
#include "gains.h"
#include "loudnessmeter.h"
#include "mbserver.h"
#include "settingvalues.h"
#include "testimage.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::FixtureDisc;
using qm::test::HttpRequest;
using qm::test::HttpResponse;
using qm::test::RunResult;

// AlbumFolder and Track below spell out the path this template gives for the release set in SetUp,
// as in "The Quays/Harbour Lights/02 - Lantern.flac", so the three must change together.
const QString kAlbumTemplate = "{albumartist}/{album}/{nn} - {title}";

// The track's gain as a meter fed exactly the track's PCM gives it: the rip's meter must see
// every block once, and no other track's.
qm::loudness::TrackMeter MeterOf(const std::vector<uint8_t>& pcm) {
  // The meter itself is returned, not its result, because AlbumResult works from the tracks'
  // meters.
  qm::loudness::TrackMeter meter;
  meter.Feed(pcm.data(), pcm.size());
  return meter;
}

// The measurement must hold a value, as it is dereferenced unchecked. The expected gain is text
// made by GainText, so the tests compare a tag's whole string with it.
QString GainOf(const std::optional<qm::loudness::Measurement>& m) {
  return QString::fromStdString(qm::loudness::GainText(qm::loudness::ReplayGainDb(*m)));
}

class CliLibrary : public CliTest {
 protected:
  // The base fixture is set up before anything here is added to its environment. The release must
  // be complete before the first rip, because the server builds its answers from it when asked.
  void SetUp() override {
    CliTest::SetUp();
    // MusicBrainz, GnuDB and the cover archive share one address, and the server's handler tells
    // requests apart by path. It has no branch for GnuDB: whatever matches none of its paths gets
    // a 404.
    m_env.insert("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl());
    m_env.insert("QUILLMERE_GNUDB_URL", m_server.BaseUrl());
    m_env.insert("QUILLMERE_COVERART_URL", m_server.BaseUrl());
    m_env.insert("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl() + "/accuraterip/");
    FixtureDisc disc = AudioDisc({3.0, 2.0});
    // The disc and the release disagree on purpose, so that a tag shows which one it came from.
    // The catalog number differs from the release's barcode, and track 1's ISRC from the
    // release's. Track 2 has no ISRC on the disc, so its tag can only hold the release's.
    disc.catalog = "5012345678900";
    disc.tracks[0].isrc = "GBAYE0400001";  // the disc's own; the release's is another
    m_cue = Image("album", disc);
    m_release = qm::test::QuaysRelease("Harbour Lights", "GB", {"Pier", "Lantern"});
    m_release.releaseGroupId = "5c2d9a10-1111-4111-8111-00000000000a";
    m_release.artistId = "7e1f0a2b-2222-4222-8222-00000000000b";
    m_release.recordingIds = {"aaaaaaaa-0000-4000-8000-000000000001",
                              "aaaaaaaa-0000-4000-8000-000000000002"};
    m_release.trackIds = {"bbbbbbbb-0000-4000-8000-000000000001",
                          "bbbbbbbb-0000-4000-8000-000000000002"};
    m_release.isrcs = {{"USXXX0000001"}, {"GBAYE0400002"}};
    m_release.barcode = "0000000000000";
  }

  RunResult Rip(const QString& format, const QStringList& extra = {}) {
    return Exec(
        QStringList{"rip", "-d", m_cue, "-f", format, "-o", m_out, "--name", kAlbumTemplate} +
        extra);
  }
  QString AlbumFolder() const { return m_out + "/The Quays/Harbour Lights"; }
  // The zero before the number is fixed text, so n must be a single digit: 1 gives "01 - Pier",
  // and any other number takes the title "Lantern".
  QString Track(int n, const QString& ext) const {
    return QStringLiteral("%1/0%2 - %3.%4")
        .arg(AlbumFolder())
        .arg(n)
        .arg(n == 1 ? "Pier" : "Lantern", ext);
  }
  // The log is searched for at any depth because its folder depends on the naming template. The
  // first one found is read, so tests that rip several times clear the output folder between rips.
  // Without a log the text is empty, and checks for a line in it fail.
  QString Log() const {
    QDirIterator it(m_out, {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return {};
    QFile file(it.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // The attached picture's bytes as FFmpeg finds them; empty when there is none.
  QByteArray Picture(const QString& path) const {
    const QString out = QString::fromStdString(m_dir.File("picture.bin"));
    // A picture left by an earlier call must go first: ffmpeg runs without -y, so it would not
    // simply overwrite it, and the old bytes could pass for this file's picture.
    QFile::remove(out);
    QProcess ffmpeg;
    // FFmpeg shows an attached picture as a video stream. Copying that stream into the raw data
    // format leaves its bytes as they were embedded, so they can be compared with the served body.
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "data", out});
    // A file without a picture has no stream for -map to select, so ffmpeg exits with an error and
    // the result is empty.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Counts over the server's whole life, so a test with several rips has to subtract the count it
  // took before each one.
  int RequestsFor(const char* part) const {
    int n = 0;
    for (const HttpRequest& r : m_server.Requests()) n += r.target.contains(part) ? 1 : 0;
    return n;
  }

  // Track 1 as the database knows it (confidence 7); track 2 with another checksum.
  HttpResponse Database(const HttpRequest& r) const {
    // The requested file name carries the disc's ids: the track count in decimal, where "002"
    // reads as 2, then three numbers of eight hex digits.
    static const QRegularExpression name("dBAR-(\\d+)-([0-9a-f]{8})-([0-9a-f]{8})-([0-9a-f]{8})");
    const QRegularExpressionMatch m = name.match(QString::fromLatin1(r.target));
    if (!m.hasMatch()) return {404, "no", "text/plain"};
    // The ids are taken from the request, so the entry answers for whichever disc was asked about.
    qm::verify::DiscIds ids;
    ids.audioTracks = m.captured(1).toInt();
    ids.id1 = m.captured(2).toUInt(nullptr, 16);
    ids.id2 = m.captured(3).toUInt(nullptr, 16);
    ids.cddb = m.captured(4).toUInt(nullptr, 16);
    // The two flags mark the disc's first and last track. Track 1 is the first but not the last,
    // and AccurateRip leaves samples out of its sums at the disc's two ends, so wrong flags would
    // give a sum the rip does not match.
    const auto first =
        qm::test::ComputeReference(qm::test::ExpectedTrackPcm(m_disc, 0), true, false);
    return {200, qm::test::DbEntry(ids, {{7, first.v2}, {7, 1}}), "application/octet-stream"};
  }

  QString m_cue;
  qm::test::MbRelease m_release;  // read by the server's thread
  // The served body is also what the tests expect in the files and in cover.jpg, and the log test
  // spells out the 320x240 size.
  HttpResponse m_cover{200, qm::test::ImageBytes("JPEG", {320, 240}, qRgb(230, 120, 20)),
                       "image/jpeg"};
  // Declared after the release and the cover, the server is destroyed before them, so its handler
  // does not outlive what it reads.
  qm::test::FakeHttpServer m_server{[this](const HttpRequest& r) {
    if (r.target.startsWith("/release/") && r.target.endsWith("/front-500")) return m_cover;
    if (r.target.startsWith("/accuraterip/")) return Database(r);
    if (!r.Path().startsWith("/ws/2/discid/")) return HttpResponse{404, "unknown", "text/plain"};
    // "/ws/2/discid/" is 13 characters long, so the rest of the path is the disc id.
    const QString discId = QString::fromLatin1(r.Path().mid(13));
    // The id goes into a copy, which leaves m_release unwritten by the server's thread and makes
    // the release match whatever disc id was asked for.
    qm::test::MbRelease release = m_release;
    release.discId = discId;
    return HttpResponse{200, qm::test::MbDiscAnswer(discId, {release})};
  }};
};

struct FormatCase {
  const char* format;
  // Kept apart from the format's name because the case can differ: "wma" is ripped to files ending
  // in "WMA".
  const char* ext;
  // ffprobe's (lower-case) names of MUSICBRAINZ_ALBUMID, ISRC, BARCODE, MUSICBRAINZ_DISCID,
  // ACCURATERIPRESULT and the track's and album's gain.
  const char* albumId;
  const char* isrc;
  const char* barcode;
  const char* discId;
  const char* accurateRip;
  const char* trackGain;
  const char* albumGain;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FormatCase's namespace.
// It makes a failure name the format instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.format;
}

// Adding the parameter interface here leaves CliLibrary free for the plain TEST_F tests below.
class CliLibraryFormats : public CliLibrary, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CliLibraryFormats, TagsCarryTheGainsTheIdsAndTheCover) {
  const FormatCase& c = GetParam();
  const RunResult info = Exec({"info", "-d", m_cue, "--json", "--no-lookup"});
  const QString discId =
      QJsonDocument::fromJson(info.out.toUtf8()).object()["musicbrainz_disc_id"].toString();
  // A MusicBrainz disc id is a SHA-1 hash in base64, 28 characters. Stopping here keeps an empty
  // id from agreeing with a missing tag, which also reads as empty.
  ASSERT_EQ(discId.size(), 28) << info.out.toStdString();
  const RunResult r = Rip(c.format);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  qm::loudness::TrackMeter one = MeterOf(qm::test::ExpectedTrackPcm(m_disc, 0));
  qm::loudness::TrackMeter two = MeterOf(qm::test::ExpectedTrackPcm(m_disc, 1));
  // The album's value comes from both meters together, not from averaging the two tracks' gains.
  const auto album = qm::loudness::AlbumResult({&one, &two});
  const bool opus = QLatin1String(c.format) == QLatin1String("opus");
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const QString file = Track(n, c.ext);
    const auto tags = qm::test::ProbeMedia(file).tags;
    const auto track = (n == 1 ? one : two).Result();
    EXPECT_EQ(tags.value(c.albumId), m_release.id);
    // The disc's own ISRC wins over the release's, which fills in only where the disc has none.
    EXPECT_EQ(tags.value(c.isrc), n == 1 ? "GBAYE0400001" : "GBAYE0400002");
    EXPECT_EQ(tags.value(c.barcode), "5012345678900");  // the disc's catalog number
    EXPECT_EQ(tags.value(c.discId), discId);
    // Database serves track 1's true v2 sum with confidence 7, hence the match. Track 2's entry
    // has the same confidence but a sum of 1, so the 7 appears only as the best the database
    // holds.
    EXPECT_EQ(tags.value(c.accurateRip), n == 1 ? "accurately ripped (confidence 7, v2)"
                                                : "not accurate (best confidence in database 7)");
    // Opus differs in the value as well as the tag's name: R128Gain's plain number stands in place
    // of the ReplayGain text.
    if (opus) {
      EXPECT_EQ(tags.value(c.trackGain), QString::number(qm::loudness::R128Gain(*track)));
      EXPECT_EQ(tags.value(c.albumGain), QString::number(qm::loudness::R128Gain(*album)));
      EXPECT_FALSE(tags.contains("replaygain_track_gain"));
    } else {
      EXPECT_EQ(tags.value(c.trackGain), GainOf(track));
      EXPECT_EQ(tags.value(c.albumGain), GainOf(album));
    }
    EXPECT_EQ(Picture(file), m_cover.body);
  }
  QFile saved(AlbumFolder() + "/cover.jpg");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), m_cover.body);
  // Both tracks and cover.jpg are served by a single download.
  EXPECT_EQ(RequestsFor("/front-500"), 1);
  const QString log = Log();
  EXPECT_TRUE(log.contains("MusicBrainz release: " + m_release.id)) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Cover: %1/release/%2/front-500 (320x240 JPEG, %3 bytes)")
                               .arg(m_server.BaseUrl(), m_release.id)
                               .arg(m_cover.body.size())))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Track  1 loudness: " +
                           QString::fromStdString(qm::loudness::LogText(*one.Result()))))
      << log.toStdString();
  // The newline straight after the gain matters: a full rip must add no note there about covering
  // only some of the tracks.
  EXPECT_TRUE(
      log.contains("Album loudness: " + QString::fromStdString(qm::loudness::LogText(*album)) +
                   ", gain " + GainOf(album) + "\n"))
      << log.toStdString();
}

// The last argument names each test after its format, so formats must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliLibraryFormats,
    ::testing::Values(
        FormatCase{"flac", "flac", "musicbrainz_albumid", "isrc", "barcode", "musicbrainz_discid",
                   "accurateripresult", "replaygain_track_gain", "replaygain_album_gain"},
        FormatCase{"ogg", "ogg", "musicbrainz_albumid", "isrc", "barcode", "musicbrainz_discid",
                   "accurateripresult", "replaygain_track_gain", "replaygain_album_gain"},
        FormatCase{"opus", "opus", "musicbrainz_albumid", "isrc", "barcode", "musicbrainz_discid",
                   "accurateripresult", "r128_track_gain", "r128_album_gain"},
        FormatCase{"mp3", "mp3", "musicbrainz album id", "tsrc", "barcode", "musicbrainz disc id",
                   "accurateripresult", "replaygain_track_gain", "replaygain_album_gain"},
        FormatCase{"wma", "WMA", "musicbrainz/album id", "wm/isrc", "wm/barcode",
                   "musicbrainz/disc id", "accurateripresult", "replaygain_track_gain",
                   "replaygain_album_gain"}),
    [](const auto& info) { return std::string(info.param.format); });

// What each way of turning a part off leaves out, and what it keeps.
TEST_F(CliLibrary, EachPartTurnsOffOnItsOwn) {
  // The --no-lookup row loses the cover along with the ids, since both depend on the release. The
  // gains stay, because they are measured from the audio.
  const struct {
    const char* name;
    QStringList extra;
    const char* savedReplayGain;  // the saved setting; null: none saved
    bool gains, cover, ids;
    int requests;  // -1: some
  } cases[] = {
      {"everything", {}, nullptr, true, true, true, -1},
      {"--no-replaygain", {"--no-replaygain"}, nullptr, false, true, true, -1},
      {"the setting off", {}, "False", false, true, true, -1},
      {"--no-cover", {"--no-cover"}, nullptr, true, false, true, -1},
      {"--no-lookup", {"--no-lookup"}, nullptr, true, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    // Each case starts without what an earlier one cached, as the cover's request is expected anew
    // in every case that has one.
    QDir(QString::fromStdString(m_dir.File("cache"))).removeRecursively();
    // The setting is written by this process, while the rip runs with m_env. Pointing the variable
    // at the same folder for the time of the write lets the rip find the setting.
    qputenv("XDG_CONFIG_HOME", m_env.value("XDG_CONFIG_HOME").toUtf8());
    qm::settings::CRegister settings;
    // A case with no saved value deletes it: otherwise the "False" of the third case would still
    // hold in the --no-cover case, which expects gains.
    if (c.savedReplayGain)
      ASSERT_TRUE(settings.REGSaveSetting(qm::reg::HKEY_LOCAL_MACHINE, qm::settings::kSettingsKey,
                                          qm::settings::kReplayGainValue, c.savedReplayGain));
    else
      settings.REGDeleteSetting(qm::reg::HKEY_LOCAL_MACHINE, qm::settings::kSettingsKey,
                                qm::settings::kReplayGainValue);
    qunsetenv("XDG_CONFIG_HOME");
    const int before = m_server.RequestCount();
    const int coversBefore = RequestsFor("/front-500");
    // Without a lookup there is no artist, album or title to name files by, so that case uses the
    // number alone and track 2 becomes "02.flac".
    const RunResult r = Exec(QStringList{"rip", "-d", m_cue, "-f", "flac", "-o", m_out, "--name",
                                         c.ids ? kAlbumTemplate : "{nn}"} +
                             c.extra);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString file = c.ids ? Track(2, "flac") : m_out + "/02.flac";
    const auto tags = qm::test::ProbeMedia(file).tags;
    EXPECT_EQ(tags.contains("replaygain_track_gain"), c.gains);
    EXPECT_EQ(tags.contains("replaygain_album_gain"), c.gains);
    EXPECT_EQ(tags.contains("musicbrainz_albumid"), c.ids);
    EXPECT_EQ(tags.value("barcode"), "5012345678900");  // the disc's own, lookups or not
    // This id is worked out from the disc's own layout, so it is present even when nothing was
    // looked up.
    EXPECT_EQ(tags.value("musicbrainz_discid").size(), 28);
    EXPECT_EQ(Picture(file).isEmpty(), !c.cover);
    EXPECT_EQ(QFileInfo::exists(AlbumFolder() + "/cover.jpg"), c.cover);
    EXPECT_EQ(RequestsFor("/front-500") - coversBefore, c.cover ? 1 : 0);
    if (c.requests == 0) {
      // All the service addresses set in SetUp lead to this server, so an unchanged count covers
      // AccurateRip as well as the release and the cover.
      EXPECT_EQ(m_server.RequestCount(), before);
    }
    const QString log = Log();
    EXPECT_EQ(log.contains("Album loudness:"), c.gains) << log.toStdString();
    EXPECT_EQ(log.contains("Cover:"), c.cover) << log.toStdString();
  }
}

// Album values over the tracks ripped: the log says which, and the gain is that track's alone.
TEST_F(CliLibrary, APartialRipSaysItsAlbumValuesCoverTheTracksRipped) {
  const RunResult r = Rip("flac", {"-t", "2"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  qm::loudness::TrackMeter two = MeterOf(qm::test::ExpectedTrackPcm(m_disc, 1));
  const auto tags = qm::test::ProbeMedia(Track(2, "flac")).tags;
  // With one track ripped, the album's gain has to equal that track's own.
  EXPECT_EQ(tags.value("replaygain_album_gain"), GainOf(two.Result()));
  const QString log = Log();
  EXPECT_TRUE(log.contains("(over tracks 2 of 2 only: a partial rip)")) << log.toStdString();
  EXPECT_FALSE(log.contains("Track  1 loudness")) << log.toStdString();
}

// A cover the archive does not have, or HTML called a picture: a quiet line, no picture, no file.
TEST_F(CliLibrary, NoCoverLeavesAQuietLineAndTheRestOfTheTags) {
  // The second answer has status 200 and an image type, so only its body shows that it is no
  // picture. The expected line stops after "refused: ", leaving the reason open.
  const struct {
    const char* name;
    HttpResponse cover;
    const char* line;
  } cases[] = {
      {"not found", {404, "Not Found", "text/plain"}, "No cover art for this release"},
      {"a page", {200, "<html><body>cover</body></html>", "image/jpeg"}, "Cover art refused: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    QDir(QString::fromStdString(m_dir.File("cache"))).removeRecursively();
    // Changed only between rips, since the server's thread reads it while one is running.
    m_cover = c.cover;
    const RunResult r = Rip("flac");
    // A missing or refused cover does not fail the rip, and the checks below find the release's id
    // and the loudness still written.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(Picture(Track(1, "flac")).isEmpty());
    EXPECT_EQ(qm::test::ProbeMedia(Track(1, "flac")).tags.value("musicbrainz_albumid"),
              m_release.id);
    EXPECT_FALSE(QFileInfo::exists(AlbumFolder() + "/cover.jpg"));
    EXPECT_TRUE(Log().contains(QLatin1String(c.line))) << Log().toStdString();
    EXPECT_TRUE(Log().contains("Album loudness:")) << Log().toStdString();
  }
}

}  // namespace
