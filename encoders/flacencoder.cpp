#include "flacencoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <QFile>

namespace qm::encoders {

struct FlacEncoder::Handle {
  FLAC__StreamEncoder* encoder = nullptr;
  FLAC__StreamMetadata* padding = nullptr;  // read by the encoder until it finishes
  ~Handle() {
    if (encoder) FLAC__stream_encoder_delete(encoder);
    if (padding) FLAC__metadata_object_delete(padding);
  }
};

namespace {

QString StateText(FLAC__StreamEncoder* encoder) {
  return QString::fromLatin1(FLAC__stream_encoder_get_resolved_state_string(encoder));
}

}  // namespace

std::unique_ptr<FlacEncoder> FlacEncoder::Create(const QString& path, int level, QString* error) {
  if (level < kFlacMinLevel || level > kFlacMaxLevel) {
    *error = QStringLiteral("FLAC compression level %1 is not within 0 to 8").arg(level);
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  handle->encoder = FLAC__stream_encoder_new();
  if (!handle->encoder) {
    *error = QStringLiteral("the FLAC encoder could not be created");
    return nullptr;
  }
  FLAC__StreamEncoder* e = handle->encoder;
  FLAC__stream_encoder_set_channels(e, kCdChannels);
  FLAC__stream_encoder_set_bits_per_sample(e, 16);
  FLAC__stream_encoder_set_sample_rate(e, kCdRate);
  FLAC__stream_encoder_set_compression_level(e, static_cast<unsigned>(level));
  // Room for the tags written after encoding: without it, adding them rewrites the whole file.
  handle->padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
  if (handle->padding) {
    handle->padding->length = kFlacPaddingBytes;
    FLAC__stream_encoder_set_metadata(e, &handle->padding, 1);
  }
  const QByteArray name = QFile::encodeName(path);
  const FLAC__StreamEncoderInitStatus status =
      FLAC__stream_encoder_init_file(e, name.constData(), nullptr, nullptr);
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    *error = QStringLiteral("%1 cannot be written: %2")
                 .arg(path, QString::fromLatin1(FLAC__StreamEncoderInitStatusString[status]));
    return nullptr;
  }
  return std::unique_ptr<FlacEncoder>(new FlacEncoder(std::move(handle)));
}

FlacEncoder::FlacEncoder(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

// An unfinished encoder still closes its file; the caller did not ask for it, so it is not used.
FlacEncoder::~FlacEncoder() {
  if (!m_finished) FLAC__stream_encoder_finish(m_handle->encoder);
}

bool FlacEncoder::Fail(QString* error, const char* what) {
  *error = QString::fromLatin1(what) + QStringLiteral(": ") + StateText(m_handle->encoder);
  return false;
}

bool FlacEncoder::Write(const void* pcm, size_t bytes, QString* error) {
  const std::vector<int32_t>& samples = m_frames.Join(pcm, bytes);
  if (samples.empty()) return true;
  if (!FLAC__stream_encoder_process_interleaved(
          m_handle->encoder, samples.data(), static_cast<unsigned>(samples.size() / kCdChannels)))
    return Fail(error, "the FLAC encoder failed");
  return true;
}

bool FlacEncoder::Finish(QString* error) {
  m_finished = true;
  // A half frame at the end cannot be encoded; the CD stream never delivers one.
  if (!FLAC__stream_encoder_finish(m_handle->encoder))
    return Fail(error, "the FLAC file could not be completed");
  return true;
}

}  // namespace qm::encoders
