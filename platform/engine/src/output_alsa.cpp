// The ALSA output: a PCM opened for 16-bit interleaved playback with a short buffer, so that a
// pause or a stop is heard within a tenth of a second.
#include <alsa/asoundlib.h>

#include "bass.h"
#include "output.h"

namespace qm::engine {
namespace {

// At 44100 Hz these ask for a buffer of 4410 frames in five periods of 882; the device may settle
// on nearby values.
constexpr unsigned kBufferMicroseconds = 100000;
constexpr unsigned kPeriodMicroseconds = 20000;

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmCloser>;

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
struct SwParamsFree {
  void operator()(snd_pcm_sw_params_t* p) const { snd_pcm_sw_params_free(p); }
};

// Owns one PCM handle. The other methods pass it to ALSA unchecked, so they may be called only
// after Open has returned true.
class AlsaOutput final : public AudioOutput {
 public:
  explicit AlsaOutput(std::string name) : m_name(std::move(name)) {}

  // The format is ignored because S16LE is the only one. A PCM that cannot be opened gives a
  // device error, one that opens but refuses the settings a format error.
  bool Open(SampleFormat, int rate, int channels, int* error) override {
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, m_name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      *error = BASS_ERROR_DEVICE;
      return false;
    }
    m_pcm.reset(raw);
    m_channels = channels;
    snd_pcm_uframes_t period = 0;
    // The order matters: the software settings need the period size that the hardware settings
    // produce.
    if (!SetHardware(rate, channels, &period) || !SetSoftware(period) ||
        snd_pcm_prepare(m_pcm.get()) < 0) {
      // Closes the PCM, so a failed Open does not keep the device busy.
      m_pcm.reset();
      *error = BASS_ERROR_FORMAT;
      return false;
    }
    return true;
  }

  bool Write(const void* frames, size_t frameCount) override {
    auto* bytes = static_cast<const uint8_t*>(frames);
    const size_t frameBytes = static_cast<size_t>(m_channels) * 2;
    while (frameCount > 0) {
      // ALSA may take fewer frames than offered. If it takes 500 of 882 stereo frames, the pointer
      // moves on 2000 bytes and 382 frames remain.
      snd_pcm_sframes_t done = snd_pcm_writei(m_pcm.get(), bytes, frameCount);
      // Recovers from an underrun or a suspend. Success returns 0, so nothing is counted as
      // written and the loop offers the same frames again.
      if (done < 0) done = snd_pcm_recover(m_pcm.get(), static_cast<int>(done), 1);
      if (done < 0) return false;
      bytes += static_cast<size_t>(done) * frameBytes;
      frameCount -= static_cast<size_t>(done);
    }
    return true;
  }

  void Drain() override {
    // Draining leaves the PCM stopped; it must be prepared before it accepts frames again.
    snd_pcm_drain(m_pcm.get());
    snd_pcm_prepare(m_pcm.get());
  }

  size_t Delay() override {
    snd_pcm_sframes_t delay = 0;
    // The delay can be negative after an underrun, which would become a huge number as size_t.
    if (snd_pcm_delay(m_pcm.get(), &delay) < 0 || delay < 0) return 0;
    return static_cast<size_t>(delay);
  }

  void Pause(bool paused) override {
    // Falls through when the device has no pause or the call fails, for example because nothing is
    // playing.
    if (m_canPause && snd_pcm_pause(m_pcm.get(), paused ? 1 : 0) == 0) return;
    // A device that cannot pause drops its buffer instead.
    if (paused) {
      snd_pcm_drop(m_pcm.get());
    } else {
      // Playback starts again with the frames written next, not with those dropped.
      snd_pcm_prepare(m_pcm.get());
    }
  }

  void Flush() override {
    // Unlike a drain, this stops at once and discards what is queued.
    snd_pcm_drop(m_pcm.get());
    snd_pcm_prepare(m_pcm.get());
  }

 private:
  bool SetHardware(int rate, int channels, snd_pcm_uframes_t* period) {
    snd_pcm_hw_params_t* raw = nullptr;
    if (snd_pcm_hw_params_malloc(&raw) < 0) return false;
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> hw(raw);
    snd_pcm_t* pcm = m_pcm.get();
    unsigned exactRate = static_cast<unsigned>(rate);
    unsigned bufferTime = kBufferMicroseconds;
    unsigned periodTime = kPeriodMicroseconds;
    // Each call narrows the settings left from the full range, and the last one installs them. The
    // rate must match exactly, as the frames are not resampled here, while the buffer and period
    // times take the nearest value on offer.
    if (snd_pcm_hw_params_any(pcm, hw.get()) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw.get(), SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw.get(), static_cast<unsigned>(channels)) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw.get(), exactRate, 0) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw.get(), &bufferTime, nullptr) < 0 ||
        snd_pcm_hw_params_set_period_time_near(pcm, hw.get(), &periodTime, nullptr) < 0 ||
        snd_pcm_hw_params(pcm, hw.get()) < 0) {
      return false;
    }
    // Asked once the settings are installed, since the answer depends on the configuration chosen.
    m_canPause = snd_pcm_hw_params_can_pause(hw.get()) != 0;
    int dir = 0;
    // Reads back the real period, which may differ from the time asked for.
    return snd_pcm_hw_params_get_period_size(hw.get(), period, &dir) >= 0;
  }

  // Starts playing after one period, so that a short sound at the end of a track is heard.
  bool SetSoftware(snd_pcm_uframes_t period) {
    snd_pcm_sw_params_t* raw = nullptr;
    if (snd_pcm_sw_params_malloc(&raw) < 0) return false;
    std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> sw(raw);
    snd_pcm_t* pcm = m_pcm.get();
    // Starts from the current settings and changes just two: playback begins once a period is
    // queued, and a waiting writer is woken once a period is free.
    return snd_pcm_sw_params_current(pcm, sw.get()) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm, sw.get(), period) >= 0 &&
           snd_pcm_sw_params(pcm, sw.get()) >= 0;
  }

  std::string m_name;
  PcmPtr m_pcm;
  int m_channels = 2;
  bool m_canPause = false;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateAlsaOutput(const std::string& pcmName) {
  return std::make_unique<AlsaOutput>(pcmName);
}

}  // namespace qm::engine
