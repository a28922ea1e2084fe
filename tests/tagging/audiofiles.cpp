/*
 * Turns 16-bit stereo PCM at 44.1 kHz into a file by one of three routes. The command-line tools
 * read a raw copy written first, the FLAC and Opus encoders are created on the output path and fed
 * at the end of MakeAudioFile, and WMA goes through BASS in a single write. Failures are recorded
 * as GoogleTest failures and not returned, so a caller runs on after one.
 */
#include "audiofiles.h"

#include <gtest/gtest.h>

#include <QFile>

#include "bass.h"
#include "encodertesting.h"
#include "flacencoder.h"
#include "opusencoder.h"

namespace qm::tagging::test {

namespace {

using encoders::test::RunTool;

void MakeWma(const QString& path, const std::vector<uint8_t>& pcm) {
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, path.toUtf8().constData());
  // A failed ASSERT leaves this helper alone; MakeAudioFile carries on after it.
  ASSERT_NE(encoder, 0u);
  EXPECT_TRUE(BASS_WMA_EncodeSetTag(encoder, "Title", "Song 2"));
  EXPECT_TRUE(BASS_WMA_EncodeSetTag(encoder, "", ""));
  EXPECT_TRUE(BASS_WMA_EncodeWrite(encoder, pcm.data(), DWORD(pcm.size())));
  BASS_WMA_EncodeClose(encoder);
}

}  // namespace

void WriteRaw(const QString& path, const std::vector<uint8_t>& pcm) {
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size()));
}

void MakeAudioFile(Maker maker, const QString& path, const QString& raw,
                   const std::vector<uint8_t>& pcm) {
  QString error;
  std::unique_ptr<encoders::PcmEncoder> encoder;
  switch (maker) {
    case Maker::Lame:
      WriteRaw(raw, pcm);
      EXPECT_EQ(RunTool("lame", {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                                 "--little-endian", raw, path})
                    .exitCode,
                0);
      break;
    case Maker::Oggenc:
      WriteRaw(raw, pcm);
      EXPECT_EQ(
          RunTool("oggenc", {"-Q", "-r", "-B", "16", "-C", "2", "-R", "44100", "-o", path, raw})
              .exitCode,
          0);
      break;
    case Maker::Flac: encoder = encoders::FlacEncoder::Create(path, 5, &error); break;
    case Maker::Opus: encoder = encoders::OpusEncoder::Create(path, 160, &error); break;
    case Maker::Wma: MakeWma(path, pcm); break;
  }
  // Null for the tools and WMA, whose files are already written, and after a failed Create, which
  // the check on `error` then reports. The encoder is destroyed on return, before the caller
  // touches the file.
  if (encoder) encoders::test::Feed(*encoder, pcm, 20000);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

}  // namespace qm::tagging::test
