// Drives the engine's encoders for bench/encoders.sh.
// Usage:
//   quillmere-bench-encoders image <folder> <seconds>   writes bench.cue/.bin and bench.wav
//   quillmere-bench-encoders mp3 <cue> <out.mp3>         lame -b 128 through BASS_Encode_Start
//   quillmere-bench-encoders wma <cue> <out.wma>         BASS_WMA_Encode* at 128 kbit/s
// The track is read through a decoding CD stream, as the ripping code reads it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bass.h"

namespace {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kWmaBitrate = 128000;

// Writes the low byte first, as WAV needs: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00 00.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// Music-like audio: a few drifting tones with a little noise, so encoders do ordinary work.
int16_t Sample(uint64_t frame, int channel) {
  const double t = frame / 44100.0;
  double v = 0.3 * std::sin(2 * M_PI * (220 + 30 * std::sin(t * 0.5)) * t) +
             0.2 * std::sin(2 * M_PI * (660 + channel * 5) * t) +
             0.1 * std::sin(2 * M_PI * 3520 * t) * std::sin(t * 3);
  const uint32_t hash = static_cast<uint32_t>(frame * 2654435761u + channel * 97);
  v += ((hash >> 16) % 1000) / 1000.0 * 0.02;
  // The parts add up to less than 0.3 + 0.2 + 0.1 + 0.02 = 0.62, so the peak stays below 18600 and
  // fits 16 bits without clipping.
  return static_cast<int16_t>(v * 30000);
}

int WriteImage(const std::string& folder, uint64_t seconds) {
  const uint64_t sectors = seconds * 75;
  // Four bytes are one stereo frame, so a sector holds 588 of them and 75 sectors make the 44100
  // frames of one second.
  const uint64_t frames = sectors * kSectorBytes / 4;
  std::ofstream bin(folder + "/bench.bin", std::ios::binary);
  std::ofstream wav(folder + "/bench.wav", std::ios::binary);
  const auto dataBytes = static_cast<uint32_t>(frames * 4);
  wav.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header, 36 besides the samples.
  PutLe(wav, dataBytes + 36, 4);
  wav.write("WAVEfmt ", 8);
  // The fmt chunk in order: its size, PCM, channels, frames per second, bytes per second (44100 *
  // 4), bytes per frame, bits per sample.
  for (auto [value, bytes] :
       {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2}, {16u, 2}})
    PutLe(wav, value, bytes);
  wav.write("data", 4);
  PutLe(wav, dataBytes, 4);
  std::vector<char> block;
  for (uint64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      const auto v = static_cast<uint16_t>(Sample(f, ch));
      block.push_back(static_cast<char>(v & 0xFF));
      block.push_back(static_cast<char>(v >> 8));
    }
    // Both files get the same bytes in blocks of 1 MiB (262144 frames); the second condition
    // writes the shorter rest at the last frame.
    if (block.size() >= (1 << 20) || f + 1 == frames) {
      bin.write(block.data(), static_cast<std::streamsize>(block.size()));
      wav.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  std::ofstream(folder + "/bench.cue") << "FILE \"bench.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                       << "    INDEX 01 00:00:00\n";
  return bin && wav ? 0 : 1;
}

// Gives 0 when any step fails. BASS_STREAM_DECODE means that nothing is played: data moves only
// when the caller asks for it with BASS_ChannelGetData.
HSTREAM OpenTrack(const std::string& cue) {
  if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) return 0;
  const DWORD drive = BASS_CD_AddImage(cue.c_str());
  if (drive == static_cast<DWORD>(-1)) return 0;
  return BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
}

int EncodeMp3(const std::string& cue, const std::string& out) {
  const HSTREAM stream = OpenTrack(cue);
  if (stream == 0) return 1;
  // The lone - makes lame read standard input; the quotes keep a path with spaces one argument.
  const std::string command = "lame -b 128 - \"" + out + "\"";
  if (!BASS_Encode_Start(stream, command.c_str(), 0, nullptr, nullptr)) return 1;
  std::vector<uint8_t> buffer(0x40000);
  // Reading drives the encoding: what is pulled from the stream also goes to the encoder attached
  // to it, so the buffer's content is not used here.
  while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED)
    if (BASS_ChannelGetData(stream, buffer.data(), buffer.size()) == static_cast<DWORD>(-1)) break;
  const bool ok = BASS_Encode_Stop(stream);
  BASS_StreamFree(stream);
  BASS_Free();
  return ok ? 0 : 1;
}

int EncodeWma(const std::string& cue, const std::string& out) {
  const HSTREAM stream = OpenTrack(cue);
  if (stream == 0) return 1;
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, kWmaBitrate, out.c_str());
  if (encoder == 0) return 1;
  BASS_WMA_EncodeSetTag(encoder, "", "");
  std::vector<uint8_t> buffer(20000);
  bool ok = true;
  while (ok && BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), buffer.size());
    // Here the samples are handed to the encoder explicitly. The -1 check comes first, so that a
    // failed read is not passed on as a length.
    ok = got != static_cast<DWORD>(-1) && BASS_WMA_EncodeWrite(encoder, buffer.data(), got);
  }
  BASS_WMA_EncodeClose(encoder);
  // Read right after the close, before BASS_StreamFree and BASS_Free set the error code anew; an
  // earlier failure stays a failure.
  ok = ok && BASS_ErrorGetCode() == BASS_OK;
  BASS_StreamFree(stream);
  BASS_Free();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s image <folder> <seconds> | mp3|wma <cue> <out>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "image") return WriteImage(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (mode == "mp3") return EncodeMp3(argv[2], argv[3]);
  if (mode == "wma") return EncodeWma(argv[2], argv[3]);
  return 2;
}
