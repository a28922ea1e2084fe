/*
 * Encodes CD audio into an Ogg Opus file. Create opens the file and makes the settings before any
 * audio goes in, and a refusal there gives no encoder at all. Write joins the bytes into whole
 * frames and passes them on; Finish must come last, as it ends the stream.
 */
#include "opusencoder.h"

#include <opus/opusenc.h>

#include <QFile>

namespace qm::encoders {

struct OpusEncoder::Handle {
  OggOpusComments* comments = nullptr;
  OggOpusEnc* encoder = nullptr;
  // Runs on the early returns of Create too, so either pointer may still be null.
  ~Handle() {
    if (encoder) ope_encoder_destroy(encoder);
    if (comments) ope_comments_destroy(comments);
  }
};

namespace {

QString ErrorText(int code) {
  return QString::fromUtf8(ope_strerror(code));
}

}  // namespace

std::unique_ptr<OpusEncoder> OpusEncoder::Create(const QString& path, int kbps, QString* error,
                                                 std::optional<int32_t> serial) {
  auto handle = std::make_unique<Handle>();
  handle->comments = ope_comments_create();
  if (!handle->comments) {
    *error = QStringLiteral("the Opus encoder could not be created");
    return nullptr;
  }
  int code = OPE_OK;
  const QByteArray name = QFile::encodeName(path);
  handle->encoder =
      ope_encoder_create_file(name.constData(), handle->comments, kCdRate, kCdChannels, 0, &code);
  if (!handle->encoder) {
    *error = QStringLiteral("%1 cannot be written: %2").arg(path, ErrorText(code));
    return nullptr;
  }
  // Must come before the first write: the serial is part of the Ogg page headers and cannot change
  // once the stream has begun.
  if (serial) {
    code = ope_encoder_ctl(handle->encoder, OPE_SET_SERIALNO(*serial));
    if (code != OPE_OK) {
      *error = QStringLiteral("the Opus encoder refuses the stream serial: ") + ErrorText(code);
      return nullptr;
    }
  }
  // The library takes bits per second, so 160 becomes 160000. Each later setting is made only
  // while the code is still OPE_OK, so the check at the end reports the first refusal.
  code = ope_encoder_ctl(handle->encoder, OPUS_SET_BITRATE(kbps * 1000));
  if (code == OPE_OK) code = ope_encoder_ctl(handle->encoder, OPUS_SET_VBR(1));
  // True VBR, as opusenc --vbr: the library's default constrains each frame near the target,
  // spending bits on passages that need none.
  if (code == OPE_OK) code = ope_encoder_ctl(handle->encoder, OPUS_SET_VBR_CONSTRAINT(0));
  // CD audio has 16 significant bits; the default of 24 has the encoder model a noise floor far
  // below what the samples can hold.
  if (code == OPE_OK) code = ope_encoder_ctl(handle->encoder, OPUS_SET_LSB_DEPTH(16));
  if (code != OPE_OK) {
    *error =
        QStringLiteral("the Opus encoder refuses %1 kbit/s: %2").arg(kbps).arg(ErrorText(code));
    return nullptr;
  }
  return std::unique_ptr<OpusEncoder>(new OpusEncoder(std::move(handle)));
}

OpusEncoder::OpusEncoder(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

// Defaulted here, where Handle is complete; unique_ptr cannot delete a type that is only declared.
OpusEncoder::~OpusEncoder() = default;

bool OpusEncoder::Write(const void* pcm, size_t bytes, QString* error) {
  const std::vector<int16_t>& samples = m_frames.Join(pcm, bytes);
  if (samples.empty()) return true;
  // The library counts samples per channel: 2352 bytes join into 1176 samples, passed as 588.
  const int code = ope_encoder_write(m_handle->encoder, samples.data(),
                                     static_cast<int>(samples.size() / kCdChannels));
  if (code != OPE_OK) {
    *error = QStringLiteral("the Opus encoder failed: ") + ErrorText(code);
    return false;
  }
  return true;
}

bool OpusEncoder::Finish(QString* error) {
  // Pushes out the audio the encoder still holds and ends the stream. Bytes of an incomplete frame
  // left in m_frames are not encoded.
  const int code = ope_encoder_drain(m_handle->encoder);
  if (code != OPE_OK) {
    *error = QStringLiteral("the Opus file could not be completed: ") + ErrorText(code);
    return false;
  }
  return true;
}

}  // namespace qm::encoders
