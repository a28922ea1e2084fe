// FLAC files through libFLAC: lossless, the STREAMINFO MD5 of the samples set.
#pragma once

#include <memory>
#include <vector>

#include "pcmencoder.h"

namespace qm::encoders {

constexpr int kFlacMinLevel = 0;
constexpr int kFlacMaxLevel = 8;
constexpr int kFlacDefaultLevel = 5;
// The PADDING block after the metadata, as the flac tool leaves one.
constexpr unsigned kFlacPaddingBytes = 8192;

class FlacEncoder : public PcmEncoder {
 public:
  // Creates the file at `path` (UTF-8 on disk) with compression level 0-8; nullptr with `error`
  // set when the level is out of range or the file cannot be created.
  static std::unique_ptr<FlacEncoder> Create(const QString& path, int level, QString* error);
  ~FlacEncoder() override;

  bool Write(const void* pcm, size_t bytes, QString* error) override;
  bool Finish(QString* error) override;

 private:
  struct Handle;
  explicit FlacEncoder(std::unique_ptr<Handle> handle);
  bool Fail(QString* error, const char* what);

  std::unique_ptr<Handle> m_handle;
  FrameJoiner<int32_t> m_frames;
  bool m_finished = false;
};

}  // namespace qm::encoders
