// The library fields and the front cover in every tagged format, read back with FFmpeg's tools
// (and TagLib for the one frame they do not show).
#include "librarytags.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>

#include <QFile>

#include "audiofiles.h"
#include "bass.h"
#include "encodertesting.h"
#include "flacencoder.h"
#include "mediaprobe.h"
#include "opusencoder.h"
#include "tagwriter.h"
#include "testimage.h"

namespace qm::tagging {
namespace {

using metadata::DiscMetadata;
using metadata::Source;
using qm::encoders::test::Path;
using qm::encoders::test::RunTool;
using test::MakeAudioFile;
using test::Maker;

const QString kRelease = "0b3a6e1c-0000-4000-8000-000000000001";
// Must equal the recording id ReleaseDisc() builds for track 2, the track most tests here write.
const QString kRecording2 = "aaaaaaaa-0000-4000-8000-000000000002";

// A disc with a full release behind it, so that the optional release fields have something to
// write. The year and the release date agree on 2004, which the date test depends on, and there
// are two album artists to show how a field with several values is stored.
DiscMetadata ReleaseDisc() {
  DiscMetadata disc;
  disc.album = {"Harbour Lights", Source::MusicBrainz};
  disc.albumArtist = {"The Quays", Source::MusicBrainz};
  disc.year = {"2004", Source::MusicBrainz};
  // This one comes out as BARCODE; CATALOGNUMBER is taken from the release's own catalogNumber
  // below.
  disc.catalog = {"5012345678900", Source::CdText};
  disc.release = {.releaseId = kRelease,
                  .releaseGroupId = "5c2d9a10-1111-4111-8111-00000000000a",
                  .albumArtistIds = {"7e1f0a2b-2222-4222-8222-00000000000b",
                                     "7e1f0a2b-2222-4222-8222-00000000000c"},
                  .date = "2004-06-01",
                  .label = "Tidewater",
                  .catalogNumber = "TIDE 7"};
  // The title, ids and ISRC end in the track's number, so a value taken from the wrong track
  // shows: track 2 has ISRC GBAYE0400002.
  for (int n = 1; n <= 3; ++n) {
    metadata::TrackMetadata t;
    t.number = n;
    t.title = {QString("Song %1").arg(n), Source::MusicBrainz};
    t.recordingId = QString("aaaaaaaa-0000-4000-8000-00000000000%1").arg(n);
    t.releaseTrackId = QString("bbbbbbbb-0000-4000-8000-00000000000%1").arg(n);
    t.isrc = {QString("GBAYE040000%1").arg(n), Source::CdText};
    disc.tracks.append(t);
  }
  return disc;
}

// A real picture, so that a tool that looks at it finds an image.
std::shared_ptr<const CoverImage> Cover(const char* format) {
  const QSize size(40, 30);
  // Anything but "PNG" is labelled image/jpeg, so a further format would need its own type here.
  const bool png = QByteArray(format) == "PNG";
  return std::make_shared<CoverImage>(
      CoverImage{qm::test::ImageBytes(format, size, qRgb(200, 40, 90)),
                 png ? "image/png" : "image/jpeg", size.width(), size.height()});
}

TrackFacts Facts(std::shared_ptr<const CoverImage> cover) {
  TrackFacts facts;
  facts.discId = "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-";
  facts.accurateRip = "accurately ripped (confidence 12, v2)";
  // ReplayGain aims at -18 LUFS, so the track's gain is -18 + 11.48 = -6.52 dB.
  facts.trackLoudness = loudness::Measurement{-11.48, 0.988553};
  // The album's gain is -18 + 12 = -6.00 dB. Its true peak lies above full scale on purpose: 1.05
  // has to be written as it is, not cut to 1.
  facts.albumLoudness = loudness::Measurement{-12.0, 1.05};
  facts.cover = std::move(cover);
  return facts;
}

// One format's row: how to make the file, and the names under which the probe reports fields that
// the formats store differently.
struct FormatCase {
  const char* name;
  const char* file;
  Maker maker;
  // ffprobe's (lower-case) names of MUSICBRAINZ_ALBUMID, ISRC, LABEL, CATALOGNUMBER and of the
  // track gain field.
  const char* albumId;
  const char* isrc;
  const char* label;
  const char* catalog;
  const char* trackGain;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case;
// without it the struct would appear as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs once per format. GoogleTest builds a new fixture for each run, so m_dir and the files in it
// are not shared between formats.
class LibraryTagsTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  // A one-second file as the program's encoder (or the tool it runs) leaves it.
  QString Make() {
    const FormatCase& c = GetParam();
    const std::vector<uint8_t> pcm = encoders::test::TrackPcm(1.0);
    const QString path = Path(m_dir, c.file);
    const QString raw = Path(m_dir, "in.raw");
    MakeAudioFile(c.maker, path, raw, pcm);
    return path;
  }

  // The attached picture's bytes as FFmpeg finds them.
  QByteArray Picture(const QString& path) {
    const QString out = Path(m_dir, "picture.bin");
    // Picture() is called twice in one directory, and ffmpeg does not simply write over an
    // existing output file.
    QFile::remove(out);
    // The stream is copied and written as bare data, so the bytes are those stored in the tag and
    // can be compared exactly.
    const auto run = RunTool(
        "ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "data", out});
    // A file without a picture has no video stream to map, so ffmpeg fails and the result is
    // empty.
    if (run.exitCode != 0) return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  qm::test::TempDir m_dir;
};

TEST_P(LibraryTagsTest, IdsGainsAndCoverReadBack) {
  const FormatCase& c = GetParam();
  const QString path = Make();
  // Both passes write to the same file, so the JPEG pass also shows that the PNG of the first was
  // replaced: Picture() takes the first picture it finds.
  for (const char* format : {"PNG", "JPEG"}) {
    SCOPED_TRACE(format);
    const auto cover = Cover(format);
    QString error;
    // Source and target are the same path: the tags are written in place.
    ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(cover), &error))
        << error.toStdString();
    const qm::test::MediaProbe probe = qm::test::ProbeMedia(path);
    EXPECT_NEAR(probe.duration, 1.0, 0.1);  // the audio is untouched
    const auto& tags = probe.tags;
    EXPECT_EQ(tags.value(c.albumId), kRelease);
    EXPECT_EQ(tags.value(c.isrc), "GBAYE0400002");
    EXPECT_EQ(tags.value(c.label), "Tidewater");
    EXPECT_EQ(tags.value(c.catalog), "TIDE 7");
    // Opus carries its gain as a whole number of 1/256 dB, the others as text in dB.
    EXPECT_EQ(tags.value(c.trackGain), Maker::Opus == c.maker ? "-2949" : "-6.52 dB");
    EXPECT_EQ(Picture(path), cover->bytes);
    if (c.maker == Maker::Wma) {
      EXPECT_EQ(tags.value("title"), "Song 2");  // the encoder's own
    }
  }
}

// The same field has a different name in each family: the ISRC is tsrc in MP3, isrc in the Vorbis
// comments and wm/isrc in WMA. The lambda makes the row's name part of the test's name, so it must
// be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, LibraryTagsTest,
    ::testing::Values(FormatCase{"Mp3", "t.mp3", Maker::Lame, "musicbrainz album id", "tsrc",
                                 "publisher", "catalognumber", "replaygain_track_gain"},
                      FormatCase{"Ogg", "t.ogg", Maker::Oggenc, "musicbrainz_albumid", "isrc",
                                 "label", "catalognumber", "replaygain_track_gain"},
                      FormatCase{"Flac", "t.flac", Maker::Flac, "musicbrainz_albumid", "isrc",
                                 "label", "catalognumber", "replaygain_track_gain"},
                      FormatCase{"Opus", "t.opus", Maker::Opus, "musicbrainz_albumid", "isrc",
                                 "label", "catalognumber", "r128_track_gain"},
                      FormatCase{"Wma", "t.wma", Maker::Wma, "musicbrainz/album id", "wm/isrc",
                                 "publisher", "wm/catalogno", "replaygain_track_gain"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field in the names the MusicBrainz tagger and the ReplayGain tools write, per format.
TEST(LibraryTags, VorbisFieldsOfATrack) {
  const TagList tags = LibraryTags(ReleaseDisc(), 2, Facts(nullptr), GainFields::ReplayGain);
  // Order and number count in this comparison, so a field added, dropped or moved in LibraryTags
  // fails here. An artist id is a field of its own, which is why MUSICBRAINZ_ALBUMARTISTID stands
  // twice.
  const TagList expected{
      {"MUSICBRAINZ_ALBUMID", kRelease},
      {"MUSICBRAINZ_RELEASEGROUPID", "5c2d9a10-1111-4111-8111-00000000000a"},
      {"MUSICBRAINZ_ALBUMARTISTID", "7e1f0a2b-2222-4222-8222-00000000000b"},
      {"MUSICBRAINZ_ALBUMARTISTID", "7e1f0a2b-2222-4222-8222-00000000000c"},
      {"MUSICBRAINZ_TRACKID", kRecording2},
      {"MUSICBRAINZ_RELEASETRACKID", "bbbbbbbb-0000-4000-8000-000000000002"},
      {"ISRC", "GBAYE0400002"},
      {"MUSICBRAINZ_DISCID", "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-"},
      {"LABEL", "Tidewater"},
      {"CATALOGNUMBER", "TIDE 7"},
      {"BARCODE", "5012345678900"},
      {"ACCURATERIPRESULT", "accurately ripped (confidence 12, v2)"},
      {"REPLAYGAIN_TRACK_GAIN", "-6.52 dB"},
      {"REPLAYGAIN_TRACK_PEAK", "0.988553"},
      {"REPLAYGAIN_ALBUM_GAIN", "-6.00 dB"},
      {"REPLAYGAIN_ALBUM_PEAK", "1.050000"},
  };
  EXPECT_EQ(tags, expected);
  const TagList opus = LibraryTags(ReleaseDisc(), 2, Facts(nullptr), GainFields::R128);
  // R128 aims at -23 LUFS in steps of 1/256 dB: the track gives (-23 + 11.48) * 256 = -2949.12,
  // rounded to -2949, and the album (-23 + 12) * 256 = -2816. The two gains close the list, with
  // no peaks after them.
  EXPECT_EQ(opus.mid(opus.size() - 2),
            (TagList{{"R128_TRACK_GAIN", "-2949"}, {"R128_ALBUM_GAIN", "-2816"}}));
}

TEST(LibraryTags, AnUnknownReleaseAndASilentTrackGiveNoFields) {
  DiscMetadata disc;
  disc.tracks.append(metadata::TrackMetadata());
  disc.tracks[0].number = 1;
  TrackFacts facts;
  facts.albumLoudness = loudness::Measurement{-14.0, 0.5};  // the album has a figure, the track not
  // The album's gain is -18 + 14 = -4.00 dB. The missing track measurement leaves its two fields
  // out altogether, where a zero gain would be a false statement.
  EXPECT_EQ(
      LibraryTags(disc, 1, facts, GainFields::ReplayGain),
      (TagList{{"REPLAYGAIN_ALBUM_GAIN", "-4.00 dB"}, {"REPLAYGAIN_ALBUM_PEAK", "0.500000"}}));
  EXPECT_TRUE(LibraryTags(disc, 1, {}, GainFields::R128).isEmpty());
}

TEST(LibraryTags, TheReleaseDateStandsForItsYear) {
  DiscMetadata disc = ReleaseDisc();
  // Captures the disc by reference, so the second call sees the changed year. A missing DATE gives
  // an empty string, which matches neither expectation.
  auto date = [&disc] {
    for (const auto& [field, value] : TrackTags(disc, 1))
      if (field == "DATE") return value;
    return QString();
  };
  EXPECT_EQ(date(), "2004-06-01");
  // The release still says 2004-06-01, but the full date is used only while its year is the disc's
  // year.
  disc.year = {"2010", Source::User};  // the user's year is not the release's
  EXPECT_EQ(date(), "2010");
}

// MP3's recording id lives in a UFID frame, which FFmpeg does not show.
TEST(LibraryTags, Mp3RecordingIdIsMusicBrainzsUfidAndWritingAgainReplaces) {
  qm::test::TempDir dir;
  const QString raw = Path(dir, "in.raw");
  const QString path = Path(dir, "t.mp3");
  MakeAudioFile(Maker::Lame, path, raw, encoders::test::TrackPcm(0.5));
  QString error;
  ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(Cover("PNG")), &error));
  // The second, identical write would leave doubled frames if the writer added to the tag instead
  // of replacing it; the counts of 1 below rest on this.
  ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(Cover("PNG")), &error));
  {
    // The inner block closes TagLib's file before the probe opens the same path.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.ID3v2Tag());
    const auto& frames = file.ID3v2Tag()->frameList("UFID");
    ASSERT_EQ(frames.size(), 1u);  // not one per writing
    // frameList gives base class pointers, and the cast yields null if TagLib did not parse the
    // frame as a UFID.
    auto* ufid = dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame*>(frames.front());
    ASSERT_NE(ufid, nullptr);
    EXPECT_EQ(ufid->owner(), "http://musicbrainz.org");
    // The identifier is a byte vector with no promised terminator, so its length is passed along.
    EXPECT_EQ(QByteArray(ufid->identifier().data(), int(ufid->identifier().size())),
              kRecording2.toUtf8());
    EXPECT_EQ(file.ID3v2Tag()->frameList("APIC").size(), 1u);
    // Two artists: one frame of two strings (FFmpeg shows the first only).
    auto* artists = TagLib::ID3v2::UserTextIdentificationFrame::find(file.ID3v2Tag(),
                                                                     "MusicBrainz Album Artist Id");
    ASSERT_NE(artists, nullptr);
    EXPECT_EQ(artists->description(), "MusicBrainz Album Artist Id");  // the tagger's spelling
    const TagLib::StringList fields = artists->fieldList();  // the description, then the values
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1], "7e1f0a2b-2222-4222-8222-00000000000b");
    EXPECT_EQ(fields[2], "7e1f0a2b-2222-4222-8222-00000000000c");
  }
  const auto tags = qm::test::ProbeMedia(path).tags;
  EXPECT_EQ(tags.value("musicbrainz disc id"), "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-");
  EXPECT_EQ(tags.value("date"), "2004-06-01");
}

// A re-rip's tags replace the first ones: no stale gain, no second picture.
TEST(LibraryTags, WritingWithoutFactsRemovesTheEarlierOnes) {
  // One case for each kind of gain field, as the two are removed under different names.
  const struct {
    const char* file;
    const char* gainKey;
  } cases[] = {{"t.flac", "replaygain_track_gain"}, {"t.opus", "r128_track_gain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qm::test::TempDir dir;
    const QString path = Path(dir, c.file);
    QString error;
    std::unique_ptr<encoders::PcmEncoder> encoder;
    if (QByteArray(c.file).endsWith("flac"))
      encoder = encoders::FlacEncoder::Create(path, 5, &error);
    else
      encoder = encoders::OpusEncoder::Create(path, 160, &error);
    ASSERT_TRUE(encoder) << error.toStdString();
    encoders::test::Feed(*encoder, encoders::test::TrackPcm(0.5), 20000);
    // Destroys the encoder before the tags are written, so that it no longer holds the file
    // WriteTags changes in place.
    encoder.reset();
    ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(Cover("PNG")), &error));
    // Empty facts carry no disc id, loudness or cover, so whatever of these is still in the file
    // comes from the first write.
    ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, TrackFacts{}, &error));
    const auto tags = qm::test::ProbeMedia(path).tags;
    EXPECT_FALSE(tags.contains(c.gainKey));
    EXPECT_FALSE(tags.contains("musicbrainz_discid"));
    // The release id comes from the disc's metadata and not from the facts, so it has to survive.
    EXPECT_EQ(tags.value("musicbrainz_albumid"), kRelease);  // the release is still known
    // FFmpeg presents an attached picture as a video stream. This prints one index for each such
    // stream, so empty output means no picture is left.
    const auto pictures =
        RunTool("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "stream=index",
                            "-of", "csv=p=0", path});
    EXPECT_TRUE(pictures.out.trimmed().isEmpty()) << pictures.out.toStdString();
  }
}

// The Opus header's output gain stays 0: players add R128_TRACK_GAIN to it.
TEST(LibraryTags, OpusOutputGainStaysZero) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "t.opus");
  QString error;
  auto encoder = encoders::OpusEncoder::Create(path, 160, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(0.5), 20000);
  encoder.reset();
  ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(nullptr), &error));
  const std::vector<uint8_t> b = qm::test::ReadFileBytes(path.toStdString());
  const std::string text(b.begin(), b.end());
  // The header is found by its magic text, and the offsets below count from there.
  const size_t head = text.find("OpusHead");
  ASSERT_NE(head, std::string::npos);
  // Makes sure that both gain bytes are inside the file before they are read.
  ASSERT_GT(b.size(), head + 18);
  // The output gain is a 16-bit little-endian number at offset 16 of the header, after the magic,
  // version, channel count, pre-skip and input sample rate.
  EXPECT_EQ(b[head + 16] | (b[head + 17] << 8), 0);
  // Searches the whole file, as an Opus file is to carry the R128 fields in place of the
  // ReplayGain ones.
  EXPECT_EQ(text.find("REPLAYGAIN"), std::string::npos);
}

TEST(LibraryTags, AWmaFileWithNothingToAddIsNotTouched) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "t.wma");
  std::vector<uint8_t> pcm = encoders::test::TrackPcm(0.5);
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, path.toUtf8().constData());
  ASSERT_NE(encoder, 0u);
  BASS_WMA_EncodeWrite(encoder, pcm.data(), DWORD(pcm.size()));
  BASS_WMA_EncodeClose(encoder);
  const std::vector<uint8_t> before = qm::test::ReadFileBytes(path.toStdString());
  QString error;
  // An empty disc without even a track 1, together with empty facts, leaves no field to write.
  // WriteTags must still succeed, and the file must stay the same byte for byte.
  DiscMetadata disc;
  ASSERT_TRUE(WriteTags(path, path, disc, 1, TrackFacts{}, &error));
  EXPECT_EQ(qm::test::ReadFileBytes(path.toStdString()), before);
}

}  // namespace
}  // namespace qm::tagging

namespace qm::tagging {
namespace {

// The file size the ASF File Properties object states (an ASF reader trusts it for the duration).
quint64 StatedAsfSize(const QByteArray& file) {
  const QByteArray properties = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
  const qsizetype at = file.indexOf(properties);
  // The size takes up bytes 40 to 47 of the object, so 48 must be present. The 0 given otherwise
  // cannot equal the length of a real file, and the test fails.
  if (at < 0 || at + 48 > file.size()) return 0;
  quint64 size = 0;
  // Stored with the low byte first, so the loop starts at the highest: 10 27 followed by six zero
  // bytes gives 0x2710, or 10000. The cast to quint8 keeps a byte above 0x7f from being
  // sign-extended over the rest.
  for (int i = 7; i >= 0; --i) size = size << 8 | quint8(file[at + 40 + i]);
  return size;
}

// The header grows by the fields and the picture; the size it states grows with it.
TEST(LibraryTags, AWmaFileStatesItsOwnSizeAfterItsHeaderGrew) {
  // The cover makes the header grow far more than the text fields do, so the stated size is
  // checked after a small and a large change.
  const struct {
    const char* name;
    std::shared_ptr<const CoverImage> cover;
  } cases[] = {{"fields only", nullptr}, {"fields and a cover", Cover("JPEG")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qm::test::TempDir dir;
    const QString path = Path(dir, "t.wma");
    const HWMENCODE encoder =
        BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 24000, path.toUtf8().constData());
    ASSERT_NE(encoder, 0u);
    const std::vector<uint8_t> pcm = encoders::test::TrackPcm(2.0);
    ASSERT_TRUE(BASS_WMA_EncodeWrite(encoder, pcm.data(), DWORD(pcm.size())));
    BASS_WMA_EncodeClose(encoder);
    QString error;
    ASSERT_TRUE(WriteTags(path, path, ReleaseDisc(), 2, Facts(c.cover), &error))
        << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(StatedAsfSize(bytes), quint64(bytes.size()));
    // The audio has to keep its length as well: a header that grew must not shift or cut what
    // follows it.
    EXPECT_NEAR(qm::test::ProbeMedia(path).duration, 2.0, 0.1);
  }
}

}  // namespace
}  // namespace qm::tagging
