// Tags replaced in a file that is in place: all or nothing, and nothing left beside it.
#include "retag.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "encodertesting.h"
#include "flacencoder.h"
#include "mediaprobe.h"

namespace qm::tagging {
namespace {

using qm::encoders::test::Path;

// Album title and track number are the texts set here; the track gets no title or artist.
metadata::DiscMetadata OneTrack() {
  metadata::DiscMetadata disc;
  disc.album = {"Harbour Lights", metadata::Source::User};
  disc.tracks.append(metadata::TrackMetadata());
  disc.tracks[0].number = 1;
  return disc;
}

// Hidden ones too: an unfinished copy is hidden.
QStringList Entries(const qm::test::TempDir& dir) {
  return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
}

TEST(RetagFinishedFile, ReplacesTheTagsOfAFileInPlace) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "01 Pier.flac");
  QString error;
  auto encoder = encoders::FlacEncoder::Create(path, 5, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(0.5), 20000);
  // The encoder is destroyed before the path is changed or retagged, so the test works on a file
  // no encoder still holds.
  encoder.reset();
  // A mode unlike the 0600 of a temporary file, so the check at the end can tell a kept mode from
  // a replaced one.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

  // The expected gains are -18 minus the loudness: -18 - (-14.0) gives -4.00 dB for the track, -18
  // - (-16.0) gives -2.00 dB for the album.
  TrackFacts facts;
  facts.trackLoudness = loudness::Measurement{-14.0, 0.5};
  facts.albumLoudness = loudness::Measurement{-16.0, 0.7};
  ASSERT_TRUE(RetagFinishedFile(path, OneTrack(), 1, facts, &error)) << error.toStdString();
  const auto tags = qm::test::ProbeMedia(path).tags;
  EXPECT_EQ(tags.value("album"), "Harbour Lights");
  EXPECT_EQ(tags.value("replaygain_track_gain"), "-4.00 dB");
  EXPECT_EQ(tags.value("replaygain_album_gain"), "-2.00 dB");
  EXPECT_EQ(Entries(dir), QStringList{"01 Pier.flac"});
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the file's own, not the temporary file's 0600
}

TEST(RetagFinishedFile, AFileThatCannotBeTaggedIsLeftAsItWas) {
  // The two broken files have a taggable extension but content that cannot be parsed, so they must
  // fail; the WAV file must succeed without being changed.
  const struct {
    const char* name;
    QByteArray bytes;
    bool ok;
  } cases[] = {{"broken.flac", "not a flac file at all", false},
               {"broken.ogg", "OggS but no pages", false},
               {"track.wav", "RIFF....WAVE", true}};  // takes no tags: nothing to do
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qm::test::TempDir dir;
    const QString path = Path(dir, c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    // Closing flushes the bytes to disk before the retagging reads them, and lets the same QFile
    // be reopened below.
    file.close();
    QString error;
    EXPECT_EQ(RetagFinishedFile(path, OneTrack(), 1, TrackFacts{}, &error), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(error.contains(c.name)) << error.toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.bytes);
    EXPECT_EQ(Entries(dir), QStringList{c.name});
  }
}

}  // namespace
}  // namespace qm::tagging
