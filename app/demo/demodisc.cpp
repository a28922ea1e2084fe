// Writes the demo disc that scripts/run.sh plays: <folder>/Demo.cue and Demo.bin, four short
// pieces of synthesised music (arpeggiated chords, a pad and a bass line, each note shaped by an
// envelope, with a little echo) and CD-TEXT titles for the disc and every track.
//
// Usage: quillmere-demodisc <folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFramesPerSector = 588;  // 2352 bytes of 16-bit stereo
constexpr double kPi = 3.14159265358979323846;

struct Piece {
  const char* title;
  double seconds;
  double bpm;
  int root;                                  // MIDI note of the key's tonic
  std::array<std::array<int, 3>, 4> chords;  // semitones above the root, one chord a bar
  int arpPerBeat;                            // arpeggio notes per beat
  double brightness;                         // 0 soft .. 1 bright
  double pluck;                              // 0 sustained bell .. 1 short pluck
};

const Piece kPieces[] = {
    {"Morning Quill", 28, 96, 60, {{{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}}}, 4, 0.8, 0.3},
    {"Tidewater", 32, 80, 57, {{{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}}, 3, 0.45, 0.1},
    {"Lantern Steps", 24, 112, 65, {{{0, 4, 7}, {4, 7, 11}, {5, 9, 12}, {7, 11, 14}}}, 4, 0.6, 0.9},
    {"Nightfall Coda", 36, 70, 62, {{{0, 3, 7}, {5, 8, 12}, {-2, 2, 5}, {3, 7, 10}}}, 2, 0.35, 0.2},
};

double Hz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Attack-decay-sustain-release shape of a note `length` seconds long, at time t into it.
double Envelope(double t, double length, double attack, double decay, double sustain,
                double release) {
  if (t < 0) return 0;
  double level = t < attack           ? t / attack
                 : t < attack + decay ? 1.0 - (1.0 - sustain) * (t - attack) / decay
                                      : sustain;
  if (t > length) level *= std::max(0.0, 1.0 - (t - length) / release);
  return level;
}

// A tone of a few harmonics; brighter tones keep more of the upper ones.
double Tone(double phase, double brightness) {
  return std::sin(phase) + 0.5 * brightness * std::sin(2 * phase) +
         0.25 * brightness * brightness * std::sin(3 * phase) +
         0.12 * brightness * std::sin(5 * phase);
}

class Mixer {
 public:
  explicit Mixer(size_t frames) : m_left(frames), m_right(frames) {}

  // Adds one note; pan -1 (left) .. 1 (right).
  void Note(double start, double length, double midi, double gain, double pan, double brightness,
            double attack, double decay, double sustain, double release, double detune = 0) {
    const double tail = length + release;
    const size_t first = size_t(start * kRate);
    const size_t last = std::min(m_left.size(), size_t((start + tail) * kRate));
    const double freq = Hz(midi);
    const double l = gain * std::sqrt(0.5 * (1 - pan));
    const double r = gain * std::sqrt(0.5 * (1 + pan));
    for (size_t i = first; i < last; ++i) {
      const double t = double(i) / kRate - start;
      const double env = Envelope(t, length, attack, decay, sustain, release);
      const double a = Tone(2 * kPi * freq * t, brightness);
      const double b = Tone(2 * kPi * freq * (1 + detune) * t, brightness);
      m_left[i] += env * l * a;
      m_right[i] += env * r * (detune != 0 ? b : a);
    }
  }

  // A feedback echo, crossed between the channels for width.
  void Echo(double seconds, double feedback) {
    const size_t delay = size_t(seconds * kRate);
    for (size_t i = delay; i < m_left.size(); ++i) {
      m_left[i] += feedback * m_right[i - delay];
      m_right[i] += feedback * m_left[i - delay];
    }
  }

  // Scales to a comfortable level and fades the ends; 16-bit little-endian stereo.
  std::vector<uint8_t> Pcm(double fadeIn, double fadeOut) const {
    double peak = 1e-9;
    for (size_t i = 0; i < m_left.size(); ++i)
      peak = std::max({peak, std::fabs(m_left[i]), std::fabs(m_right[i])});
    const double scale = 0.7 / peak;
    std::vector<uint8_t> out;
    out.reserve(m_left.size() * 4);
    const double total = double(m_left.size()) / kRate;
    for (size_t i = 0; i < m_left.size(); ++i) {
      const double t = double(i) / kRate;
      const double fade = std::min({1.0, t / fadeIn, std::max(0.0, (total - t) / fadeOut)});
      for (double v : {m_left[i], m_right[i]}) {
        const auto s = int16_t(std::lround(std::clamp(v * scale * fade, -1.0, 1.0) * 32767));
        out.push_back(uint8_t(s & 0xff));
        out.push_back(uint8_t((s >> 8) & 0xff));
      }
    }
    return out;
  }

 private:
  std::vector<double> m_left;
  std::vector<double> m_right;
};

std::vector<uint8_t> Render(const Piece& p) {
  // Whole sectors, as a CD track always is.
  const size_t frames = (size_t(p.seconds * kRate) / kFramesPerSector + 1) * kFramesPerSector;
  Mixer mix(frames);
  const double beat = 60.0 / p.bpm;
  const double bar = 4 * beat;
  const int bars = int((p.seconds - 2.0) / bar);
  for (int b = 0; b < bars; ++b) {
    const auto& chord = p.chords[size_t(b % 4)];
    const double t0 = b * bar;
    // Pad: the chord, held for the bar, slightly detuned for warmth.
    for (int n : chord)
      mix.Note(t0, bar * 0.95, p.root + n - 12, 0.10, 0.0, 0.3, 0.6, 0.4, 0.8, 0.9, 0.003);
    // Bass: the chord's root on beats one and three.
    for (int k = 0; k < 2; ++k)
      mix.Note(t0 + k * 2 * beat, beat * 1.6, p.root + chord[0] - 24, 0.32, 0.0, 0.25, 0.01, 0.3,
               0.5, 0.25);
    // Arpeggio: up and down the chord an octave higher, panned from side to side.
    const int steps = 4 * p.arpPerBeat;
    const double step = beat / p.arpPerBeat;
    static const int kPattern[] = {0, 1, 2, 3, 2, 1};
    for (int s = 0; s < steps; ++s) {
      const int idx = kPattern[s % 6];
      const double midi = p.root + (idx == 3 ? chord[0] + 12 : chord[size_t(idx)]) + 12;
      const double pan = std::sin(2 * kPi * (b * steps + s) / 24.0) * 0.6;
      const double hold = step * (1.2 - 0.8 * p.pluck);
      const double accent = s % p.arpPerBeat == 0 ? 1.0 : 0.75;
      mix.Note(t0 + s * step, hold, midi, 0.16 * accent, pan, p.brightness, 0.004,
               0.08 + 0.3 * (1 - p.pluck), 0.35 * (1 - p.pluck), 0.35);
    }
  }
  // A last, long chord to end on.
  const double end = bars * bar;
  for (int n : p.chords[0])
    mix.Note(end, 1.2, p.root + n, 0.12, 0.0, p.brightness, 0.01, 0.6, 0.4, 0.9);
  mix.Echo(beat * 0.75, 0.28);
  return mix.Pcm(0.05, 1.5);
}

std::string Msf(size_t sectors) {
  char text[32];  // room for any size_t minutes: the compiler checks the worst case
  std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", sectors / 75 / 60, sectors / 75 % 60,
                sectors % 75);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream bin(folder / "Demo.bin", std::ios::binary | std::ios::trunc);
  std::ofstream cue(folder / "Demo.cue", std::ios::trunc);
  if (!bin || !cue) {
    std::fprintf(stderr, "cannot write the demo disc into %s\n", folder.c_str());
    return 1;
  }
  cue << "REM Quillmere demo disc: synthesised music, free to play and rip.\n"
      << "PERFORMER \"The Quillmere Ensemble\"\n"
      << "TITLE \"Quillmere Demo Disc\"\n"
      << "FILE \"Demo.bin\" BINARY\n";
  size_t sector = 0;
  int number = 1;
  for (const Piece& piece : kPieces) {
    const std::vector<uint8_t> pcm = Render(piece);
    bin.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
    char track[64];
    std::snprintf(track, sizeof track, "  TRACK %02d AUDIO\n", number++);
    cue << track << "    TITLE \"" << piece.title << "\"\n"
        << "    PERFORMER \"The Quillmere Ensemble\"\n"
        << "    INDEX 01 " << Msf(sector) << "\n";
    sector += pcm.size() / (kFramesPerSector * 4);
  }
  if (!bin.flush() || !cue.flush()) {
    std::fprintf(stderr, "cannot write the demo disc into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
