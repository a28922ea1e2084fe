// The sound output behind the mixer: one small interface with an ALSA and a silent implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::engine {

enum class SampleFormat { S16LE };

// Used by one thread at a time: opened by BASS_Init, written by the output thread, closed by
// BASS_Free after that thread has ended.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False with an engine error code when the device cannot take the format.
  virtual bool Open(SampleFormat format, int rate, int channels, int* error) = 0;
  // Plays interleaved frames; blocks while the device's buffer is full. False when the device
  // has failed.
  virtual bool Write(const void* frames, size_t frameCount) = 0;
  // Waits until everything written has been played.
  virtual void Drain() = 0;
  // Frames written but not yet heard.
  virtual size_t Delay() = 0;
  virtual void Pause(bool paused) = 0;
  // Drops everything written but not yet played.
  virtual void Flush() = 0;
};

// "null" gives the silent real-time output; any other name is an ALSA PCM.
std::unique_ptr<AudioOutput> CreateAlsaOutput(const std::string& pcmName);
std::unique_ptr<AudioOutput> CreateNullOutput();

}  // namespace qm::engine
