// The read-back check of a FLAC file: its metadata walked block by block however large a block
// is, its last frame found and proven by its checksum, and each kind of damage named.
#include "trackfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "encodertesting.h"
#include "flacencoder.h"

namespace qm::ripping {
namespace {

using qm::encoders::test::Path;

// A FLAC file of the fixture's samples as the rip writes it, its padding last.
QByteArray EncodedFlac(const qm::test::TempDir& dir, double seconds) {
  const QString path = Path(dir, "encoded.flac");
  QString error;
  auto encoder = encoders::FlacEncoder::Create(path, 5, &error);
  EXPECT_TRUE(encoder) << error.toStdString();
  if (!encoder) return {};
  encoders::test::Feed(*encoder, encoders::test::TrackPcm(seconds), 30000);
  encoder.reset();
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Block {
  qsizetype at = 0;  // its header's offset
  int type = 0;
  qsizetype length = 0;
  bool last = false;
};

std::vector<Block> Blocks(const QByteArray& flac) {
  std::vector<Block> blocks;
  for (qsizetype at = 4; blocks.empty() || !blocks.back().last;) {
    const auto* h = reinterpret_cast<const uint8_t*>(flac.constData() + at);
    blocks.push_back(
        {at, h[0] & 0x7F, qsizetype(h[1]) << 16 | qsizetype(h[2]) << 8 | h[3], bool(h[0] & 0x80)});
    at += 4 + blocks.back().length;
  }
  return blocks;
}

QByteArray BlockHeader(int type, qsizetype length, bool last) {
  QByteArray h(4, '\0');
  h[0] = char(type | (last ? 0x80 : 0));
  h[1] = char(length >> 16);
  h[2] = char(length >> 8);
  h[3] = char(length);
  return h;
}

// `flac` with a block of `length` bytes of `type` before its last block (the padding).
QByteArray WithBlockBeforeLast(QByteArray flac, int type, qsizetype length) {
  const Block last = Blocks(flac).back();
  return flac.insert(last.at, BlockHeader(type, length, false) + QByteArray(length, '\x5A'));
}

// `flac` with its padding `length` bytes long.
QByteArray WithPadding(QByteArray flac, qsizetype length) {
  const Block last = Blocks(flac).back();
  EXPECT_EQ(last.type, 1);
  return flac.replace(last.at, 4 + last.length,
                      BlockHeader(1, length, true) + QByteArray(length, '\0'));
}

// `flac` with its last block's header claiming `length` bytes.
QByteArray WithLastBlockClaiming(QByteArray flac, qsizetype length) {
  const Block last = Blocks(flac).back();
  return flac.replace(last.at, 4, BlockHeader(last.type, length, true));
}

qsizetype FirstFrame(const QByteArray& flac) {
  const Block last = Blocks(flac).back();
  return last.at + 4 + last.length;
}

// STREAMINFO's field at `offset` of its body, `bytes` long, set to zeros.
QByteArray WithStreamInfoZeroed(QByteArray flac, int offset, int bytes) {
  for (int i = 0; i < bytes; ++i) flac[8 + offset + i] = '\0';
  return flac;
}

AudioFileCheck CheckBytes(const qm::test::TempDir& dir, const QByteArray& bytes) {
  const QString path = Path(dir, "track.flac.part");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  EXPECT_EQ(file.write(bytes), bytes.size());
  file.close();
  return CheckAudioFile(path, QStringLiteral("01 Track.flac"));
}

TEST(CheckAudioFile, FlacVerdicts) {
  qm::test::TempDir dir;
  const QByteArray flac = EncodedFlac(dir, 2.0);
  ASSERT_FALSE(flac.isEmpty());
  ASSERT_EQ(Blocks(flac).back().type, 1);  // the padding
  ASSERT_EQ(Blocks(flac).back().length, qsizetype(encoders::kFlacPaddingBytes));
  const QByteArray cut = "its last FLAC frame is cut short";
  const QByteArray metadataCut = "its FLAC metadata is cut short";
  const struct {
    const char* name;
    QByteArray bytes;
    bool complete;
    bool holdsAudio;
    QByteArray problem;
  } cases[] = {
      {"whole", flac, true, true, ""},
      // Blocks far longer than any first read of the file's head, one after the other.
      {"large picture", WithBlockBeforeLast(flac, 6, 700000), true, true, ""},
      {"large padding", WithPadding(flac, 2000000), true, true, ""},
      {"two large blocks", WithBlockBeforeLast(WithBlockBeforeLast(flac, 2, 300000), 6, 1200000),
       true, true, ""},
      // No maximum frame size: the last frame is looked for in the last MB.
      {"no max frame size", WithStreamInfoZeroed(WithPadding(flac, 2000000), 7, 3), true, true, ""},
      {"last frame cut", flac.chopped(9), false, false, cut},
      {"last frame cut after a large block", WithPadding(flac, 2000000).chopped(1), false, false,
       cut},
      {"block longer than the file", WithLastBlockClaiming(flac, 0xFFFFFF), false, false,
       metadataCut},
      {"cut in a large block", WithBlockBeforeLast(flac, 6, 700000).left(500000), false, false,
       metadataCut},
      {"cut in a block header",
       flac.left(FirstFrame(flac) - qsizetype(encoders::kFlacPaddingBytes) - 2), false, false,
       metadataCut},
      {"cut in STREAMINFO", flac.left(30), false, false, metadataCut},
      {"only the magic", flac.left(4), false, false, metadataCut},
      {"cut after the metadata", flac.left(FirstFrame(flac)), false, false,
       "no FLAC frame follows its metadata"},
      {"garbage after the metadata",
       flac.left(FirstFrame(flac)) + QByteArray(3000, '\x11') + flac.mid(FirstFrame(flac)), false,
       false, "no FLAC frame follows its metadata"},
      {"no STREAMINFO", QByteArray(flac).replace(4, 1, "\x01"), false, false,
       "it has no FLAC stream information"},
      {"not FLAC", QByteArray(flac).replace(0, 4, "fLaX"), false, false, "it is not FLAC"},
      {"three bytes", "fLa", false, false, "it is not FLAC"},
      {"empty", "", false, false, "it is empty"},
      {"no samples", WithStreamInfoZeroed(flac, 13, 5), true, false, "it holds no samples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioFileCheck check = CheckBytes(dir, c.bytes);
    EXPECT_EQ(check.complete, c.complete);
    EXPECT_EQ(check.holdsAudio, c.holdsAudio);
    EXPECT_EQ(check.problem.toStdString(), c.problem.toStdString());
  }
}

TEST(CheckAudioFile, AFileThatCannotBeReadIsNamedSo) {
  qm::test::TempDir dir;
  const AudioFileCheck check =
      CheckAudioFile(Path(dir, "missing.flac"), QStringLiteral("01 Track.flac"));
  EXPECT_FALSE(check.complete);
  EXPECT_TRUE(check.problem.startsWith("it cannot be read: ")) << check.problem.toStdString();
}

}  // namespace
}  // namespace qm::ripping
