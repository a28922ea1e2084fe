// The library's part of a rip on its own: which tracks' loudness counts, the album's folder, and
// the disc's own codes in the tags.
#include "libraryfinish.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <cmath>
#include <vector>

#include "albumfacts.h"
#include "encodertesting.h"
#include "flacencoder.h"
#include "loudnessobserver.h"

namespace qm::ripping {
namespace {

// One second of a 1 kHz tone at a quarter of full scale, 16-bit stereo.
std::vector<uint8_t> Tone(double seconds) {
  const int frames = int(seconds * 44100);
  std::vector<uint8_t> pcm;
  pcm.reserve(size_t(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    const auto v = int16_t(std::lround(8192 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
    for (int channel = 0; channel < 2; ++channel) {
      pcm.push_back(uint8_t(v & 0xFF));
      pcm.push_back(uint8_t((v >> 8) & 0xFF));
    }
  }
  return pcm;
}

// The reader's calls for one track, in blocks as the drive hands them on.
void Read(LoudnessObserver& observer, int32_t index, const std::vector<uint8_t>& pcm, ReadEnd end) {
  observer.TrackStarting(index);
  constexpr size_t kBlock = 2352 * 27;
  for (size_t at = 0; at < pcm.size(); at += kBlock)
    observer.Pcm(index, pcm.data() + at, std::min(kBlock, pcm.size() - at));
  observer.TrackRead(index, end);
}

// Only a track written whole counts, whatever the order in which its reading and its file end.
TEST(LoudnessObserver, OnlyTracksWrittenWholeCount) {
  tagging::AlbumFacts facts(true);
  LoudnessObserver observer(facts, size_t{1} << 20);
  const auto pcm = Tone(3.0);
  Read(observer, 0, pcm, ReadEnd::Complete);
  observer.TrackDone(1, true);
  Read(observer, 1, pcm, ReadEnd::Complete);
  observer.TrackDone(2, false);  // its encoder failed after the whole track was read
  observer.TrackDone(3, false);  // its encoder failed while the track was still being read
  Read(observer, 2, pcm, ReadEnd::Complete);
  Read(observer, 3, pcm, ReadEnd::Stopped);
  observer.TrackDone(4, false);
  observer.HandOver();
  const QStringList lines = facts.LogLines(4);
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith("Track  1 loudness: ")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("(over tracks 1 of 4 only: a partial rip)"))
      << lines[1].toStdString();
  EXPECT_TRUE(facts.Facts(1).trackLoudness.has_value());
  for (int n : {2, 3, 4}) EXPECT_FALSE(facts.Facts(n).trackLoudness.has_value()) << n;
}

TEST(AlbumFolder, OnlyAFolderOfTheAlbumsOwn) {
  const QString out = "/music";
  const struct {
    const char* name;
    const char* nameTemplate;
    QStringList paths;
    const char* folder;
  } cases[] = {
      {"artist and album folders",
       "{albumartist}/{album}/{nn} - {title}",
       {"/music/A/B/01 - x.flac", "/music/A/B/02 - y.flac"},
       "/music/A/B"},
      {"no folder in the template", "{nn} - {title}", {"/music/01 - x.flac"}, ""},
      {"a folder per track", "{album}/{nn}/{title}", {"/music/B/01/x.flac"}, ""},
      {"a folder per artist of the track", "{artist}/{title}", {"/music/A/x.flac"}, ""},
      {"tracks in two folders", "{album}/{title}", {"/music/B/x.flac", "/music/C/y.flac"}, ""},
      {"a folder that cleaned to nothing", "{year}/{nn}", {"/music/01.flac"}, ""},
      {"no track kept", "{album}/{nn}", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AlbumFolder(c.nameTemplate, out, c.paths), QString::fromLatin1(c.folder)) << c.name;
}

TEST(WithDiscCodes, TheDiscsOwnCodesWinAndTheReleasesFillTheRest) {
  using metadata::Source;
  metadata::DiscMetadata looked;
  looked.catalog = {"0000000000000", Source::MusicBrainz};
  for (int n : {1, 2}) {
    metadata::TrackMetadata t;
    t.number = n;
    t.isrc = {QStringLiteral("USXXX000000%1").arg(n), Source::MusicBrainz};
    looked.tracks.append(t);
  }
  metadata::DiscMetadata drive = looked;
  drive.catalog = {"5012345678900", Source::CdText};
  drive.tracks[0].isrc = {"GBAYE0400001", Source::CdText};
  drive.tracks[1].isrc = {};
  const metadata::DiscMetadata tags = WithDiscCodes(looked, drive);
  EXPECT_EQ(tags.catalog.value, "5012345678900");
  EXPECT_EQ(tags.tracks[0].isrc.value, "GBAYE0400001");
  EXPECT_EQ(tags.tracks[1].isrc.value, "USXXX0000002");
  metadata::DiscMetadata none = looked;
  none.catalog = {};
  EXPECT_EQ(WithDiscCodes(looked, none).catalog.value, "0000000000000");
}

QMutex g_warningsMutex;
QStringList g_warnings;

// The ripping library's warnings.
void RecordWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const QMutexLocker lock(&g_warningsMutex);
  if (type == QtWarningMsg && qstrcmp(context.category, "quillmere.ripping") == 0)
    g_warnings << text;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of a job are retagged side by side; each good one gets the album's tags, a broken
// one stays as it was, and the warnings come in track order.
TEST(LibraryFinish, RetagsEveryFileAndTellsTheFailuresInTrackOrder) {
  qm::test::TempDir dir;
  const QString encoded = encoders::test::Path(dir, "encoded.flac");
  QString error;
  auto encoder = encoders::FlacEncoder::Create(encoded, 5, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(0.5), 20000);
  encoder.reset();
  const QByteArray flac = FileBytes(encoded);
  const QByteArray broken = "fLaC and nothing more";
  metadata::DiscMetadata disc;
  disc.album = {"Harbour Lights", metadata::Source::User};
  LibraryFinish finish(LibraryOptions{false, false, false, {}});
  std::vector<QString> paths;
  for (int n = 1; n <= 8; ++n) {
    disc.tracks.append(metadata::TrackMetadata());
    disc.tracks.back().number = n;
    paths.push_back(encoders::test::Path(dir, qPrintable(QStringLiteral("%1.flac").arg(n))));
    QFile file(paths.back());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(n == 2 || n == 7 ? broken : flac);
    file.close();
    finish.TrackDone(n, paths.back(), TrackOutcome{TrackResult::Written, {}}, {});
  }
  g_warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
  finish.JobEnded({disc, true, true, nullptr, {}, {}});
  qInstallMessageHandler(previous);

  ASSERT_EQ(g_warnings.size(), 2) << g_warnings.join('\n').toStdString();
  EXPECT_TRUE(g_warnings[0].startsWith("the library tags of track 2 are not written:"));
  EXPECT_TRUE(g_warnings[1].startsWith("the library tags of track 7 are not written:"));
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const QByteArray bytes = FileBytes(paths[size_t(n - 1)]);
    if (n == 2 || n == 7) {
      EXPECT_EQ(bytes, broken);
    } else {
      EXPECT_TRUE(bytes.contains("ALBUM=Harbour Lights"));
      EXPECT_TRUE(bytes.contains(QStringLiteral("TRACKNUMBER=%1").arg(n).toUtf8()));
      EXPECT_TRUE(bytes.endsWith(flac.right(4096)));  // the audio as it was
    }
  }
  EXPECT_EQ(
      QDir(QString::fromStdString(dir.path())).entryList({".*.part-*"}, QDir::Files | QDir::Hidden),
      QStringList());
}

}  // namespace
}  // namespace qm::ripping
