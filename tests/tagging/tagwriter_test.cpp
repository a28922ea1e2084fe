// Tags written into files of every tagged format and read back with ffprobe.
#include "tagwriter.h"

#include <QFile>
#include <QFileInfo>
#include <map>

#include "audiofiles.h"
#include "cdtextmetadata.h"
#include "encodertesting.h"
#include "flacencoder.h"
#include "mediaprobe.h"
#include "opusencoder.h"

namespace qm::tagging {
namespace {

using metadata::DiscMetadata;
using metadata::Source;
using qm::encoders::test::Path;
using qm::encoders::test::RunTool;
using test::MakeAudioFile;
using test::Maker;

// A three-track disc with UTF-8 CD-TEXT; track 2 has an artist of its own.
DiscMetadata TextDisc() {
  // The first list has a fourth entry, false, that does not count as a track: the Mp3 case expects
  // "2/3" from this disc. In the two text maps key 0 is the album and key 2 is track 2, so tracks
  // 1 and 3 have no title or artist of their own.
  DiscMetadata disc = metadata::FromCdText(
      {true, true, true, false},
      {{0, QString::fromUtf8("Études & Nocturnes")}, {2, QString::fromUtf8("Ça = ça")}},
      {{0, QString::fromUtf8("Zoë Quartet")}, {2, QString::fromUtf8("Guest Ünder")}});
  disc.year = {"1999", Source::User};
  disc.genre = {"Ambient", Source::User};
  return disc;
}

// The expected track text differs by format: ID3 holds number and total in one frame, so ffprobe
// shows "2/3", while the other three formats show the bare number "2".
struct FormatCase {
  const char* name;
  const char* file;
  Maker maker;
  const char* track;  // ffprobe's track tag for track 2 of 3
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class TagWriterTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  // A one-second file of the format, as its encoder leaves it.
  QString Make() {
    const FormatCase& c = GetParam();
    const std::vector<uint8_t> pcm = encoders::test::TrackPcm(1.0);
    const QString path = Path(m_dir, c.file);
    // The raw PCM goes into the same temporary directory, so it is removed together with the
    // encoded file.
    const QString raw = Path(m_dir, "in.raw");
    MakeAudioFile(c.maker, path, raw, pcm);
    return path;
  }
  qm::test::TempDir m_dir;
};

TEST_P(TagWriterTest, DiscWithUtf8CdText) {
  const QString path = Make();
  QString error;
  ASSERT_TRUE(WriteTags(path, path, TextDisc(), 2, &error)) << error.toStdString();
  auto tags = qm::test::ProbeMedia(path).tags;
  EXPECT_EQ(tags["title"], QString::fromUtf8("Ça = ça"));
  EXPECT_EQ(tags["artist"], QString::fromUtf8("Guest Ünder"));
  EXPECT_EQ(tags["album"], QString::fromUtf8("Études & Nocturnes"));
  EXPECT_EQ(tags["album_artist"], QString::fromUtf8("Zoë Quartet"));
  EXPECT_EQ(tags["track"], QString::fromLatin1(GetParam().track));
  EXPECT_EQ(tags["date"], "1999");
  EXPECT_EQ(tags["genre"], "Ambient");
  // Track 1 has no artist of its own: the album's is used.
  ASSERT_TRUE(WriteTags(path, path, TextDisc(), 1, &error)) << error.toStdString();
  // The map is read afresh from the file. On a Qt map, operator[] inserts an empty value for a
  // missing key, so a tag's absence has to be tested with contains() before any [] on that key.
  tags = qm::test::ProbeMedia(path).tags;
  EXPECT_EQ(tags["artist"], QString::fromUtf8("Zoë Quartet"));
  // The first write gave the file track 2's title. Track 1 has none, so the second write must
  // remove the old title, not just skip the field.
  EXPECT_FALSE(tags.contains("title"));
}

TEST_P(TagWriterTest, DiscWithoutCdTextGetsNumbersOnly) {
  const QString path = Make();
  QString error;
  // Three tracks and two empty text maps: the track number and total are the sole facts this disc
  // has to offer.
  ASSERT_TRUE(WriteTags(path, path, metadata::FromCdText({true, true, true}, {}, {}), 2, &error))
      << error.toStdString();
  const auto tags = qm::test::ProbeMedia(path).tags;
  EXPECT_EQ(tags.value("track"), QString::fromLatin1(GetParam().track));
  for (const char* absent : {"title", "artist", "album", "album_artist", "date", "genre"})
    EXPECT_FALSE(tags.contains(absent)) << absent << " = " << tags.value(absent).toStdString();
  // Looks at the remaining tags too, whatever their keys, so a placeholder text cannot slip in
  // under a name the list above lacks.
  for (auto it = tags.cbegin(); it != tags.cend(); ++it)
    EXPECT_FALSE(it.value().startsWith("Unknown")) << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, TagWriterTest,
                         ::testing::Values(FormatCase{"Mp3", "t.mp3", Maker::Lame, "2/3"},
                                           FormatCase{"Ogg", "t.ogg", Maker::Oggenc, "2"},
                                           FormatCase{"Flac", "t.flac", Maker::Flac, "2"},
                                           FormatCase{"Opus", "t.opus", Maker::Opus, "2"}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           // Becomes the last part of the test's name, as in
                           // Formats/TagWriterTest.DiscWithUtf8CdText/Mp3. GoogleTest needs these
                           // names to be unique and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The encoder leaves padding for the tags, so tagging a FLAC file rewrites its metadata in place
// instead of copying the whole file behind a longer header. (TagLib keeps padding of up to 1% of
// the file: the track is long enough for that.)
TEST(TagWriter, FlacTagsFitInTheEncodersPadding) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "t.flac");
  QString error;
  auto encoder = encoders::FlacEncoder::Create(path, 5, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(12.0), 20000);
  encoder.reset();
  // Taken after the encoder is gone, so this is the size of the finished file with its padding.
  const qint64 before = QFileInfo(path).size();

  ASSERT_TRUE(WriteTags(path, path, TextDisc(), 2, &error)) << error.toStdString();
  // An equal size means the new tags used up padding: a longer header would have made the file
  // grow by the difference.
  EXPECT_EQ(QFileInfo(path).size(), before);
  EXPECT_EQ(qm::test::ProbeMedia(path).tags["album"], QString::fromUtf8("Études & Nocturnes"));
  // flac -t decodes the whole file and checks it, which shows that the audio behind the rewritten
  // metadata is intact.
  const auto test = encoders::test::RunTool("flac", {"-t", "-s", path});
  EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
}

TEST(TagWriter, Mp3TagIsId3v24InUtf8) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "t.mp3");
  const std::vector<uint8_t> pcm = encoders::test::TrackPcm(0.5);
  QFile raw(Path(dir, "in.raw"));
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size()));
  raw.close();
  // Raw PCM has no header, so the switches must tell lame the rate, sample width, sign and byte
  // order. They have to agree with what TrackPcm produces.
  ASSERT_EQ(RunTool("lame", {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                             "--little-endian", raw.fileName(), path})
                .exitCode,
            0);
  QString error;
  ASSERT_TRUE(WriteTags(path, path, TextDisc(), 2, &error)) << error.toStdString();
  const std::vector<uint8_t> b = qm::test::ReadFileBytes(path.toStdString());
  // An ID3v2 header is 10 bytes long; the fixed indexes below rely on at least that much being
  // there.
  ASSERT_GT(b.size(), 10u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "ID3");
  EXPECT_EQ(b[3], 4);  // major version: 2.4
  const std::string text(b.begin(), b.end());
  const size_t title = text.find("TIT2");
  ASSERT_NE(title, std::string::npos);
  // An ID3v2.4 frame header takes 10 bytes: 4 for the id, 4 for the size, 2 for the flags. The
  // byte after it is the first of the frame's body, which for a text frame names the encoding.
  EXPECT_EQ(b[title + 10], 3);  // text encoding: UTF-8
  // TXXX is the frame for user-defined texts. A track total written as a field of its own would
  // turn up here instead of inside the track frame.
  EXPECT_EQ(text.find("TXXX"), std::string::npos);
}

TEST(TagWriter, StandInTextsAreNeverTags) {
  DiscMetadata disc = metadata::FromCdText({true}, {}, {});
  // Both texts are marked as entered by the user and still must be dropped: the wording decides,
  // not the source.
  disc.albumArtist = {"Unknown Artist", Source::User};
  disc.album = {"Unknown Album", Source::User};
  const TagList tags = TrackTags(disc, 1);
  // Stops the test before the two indexes below if the list is shorter, and shows that neither
  // album text came through.
  ASSERT_EQ(tags.size(), 2);
  EXPECT_EQ(tags[0], qMakePair(QStringLiteral("TRACKNUMBER"), QStringLiteral("1")));
  EXPECT_EQ(tags[1], qMakePair(QStringLiteral("TRACKTOTAL"), QStringLiteral("1")));
}

TEST(TagWriter, UntaggedAndUnreadableFiles) {
  qm::test::TempDir dir;
  QString error;
  // No such file exists and the call still succeeds, so for a format without tags the file need
  // not be there. The capitals check that the extension's case does not matter.
  EXPECT_TRUE(WriteTags(Path(dir, "none.WAV"), Path(dir, "none.WAV"), TextDisc(), 1, &error));
  QFile junk(Path(dir, "junk.flac"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a flac file at all");
  junk.close();
  EXPECT_FALSE(WriteTags(junk.fileName(), junk.fileName(), TextDisc(), 1, &error));
  EXPECT_TRUE(error.contains("junk.flac")) << error.toStdString();
}

}  // namespace
}  // namespace qm::tagging
