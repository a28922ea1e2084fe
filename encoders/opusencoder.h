// Ogg Opus files through libopusenc: variable bitrate, output gain 0, the pre-skip of the
// encoder's look-ahead in the header (libopusenc resamples CD audio to 48 kHz and keeps 44100
// as the input rate).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "pcmencoder.h"

namespace qm::encoders {

// The bitrates offered, kbit/s, and the default's position in the list.
inline constexpr std::array<int, 7> kOpusBitrates{64, 96, 128, 160, 192, 224, 256};
constexpr int kOpusDefaultBitrateIndex = 3;

class OpusEncoder : public PcmEncoder {
 public:
  // Creates the file at `path` encoding at about `kbps` kbit/s (VBR); nullptr with `error` set
  // when the file cannot be created or the encoder refuses the rate. `serial` numbers the Ogg
  // stream; without one the encoder draws it at random.
  static std::unique_ptr<OpusEncoder> Create(const QString& path, int kbps, QString* error,
                                             std::optional<int32_t> serial = std::nullopt);
  ~OpusEncoder() override;

  bool Write(const void* pcm, size_t bytes, QString* error) override;
  bool Finish(QString* error) override;

 private:
  struct Handle;
  explicit OpusEncoder(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> m_handle;
  FrameJoiner<int16_t> m_frames;
};

}  // namespace qm::encoders
