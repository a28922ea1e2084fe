/*
 * Generates test disc images and, from the same formula, the PCM a reader should get back.
 * FixtureSample computes each audio sample from track number, frame and channel alone, so
 * WriteFixture and the two Expected functions agree without sharing data. WriteFixture builds the
 * sheet text and the data bytes side by side, takes index times from the bytes already appended,
 * and applies the requested damage to the bin's length, the files or one index line.
 * NameWaveFilesLikeTracks then works on an image that is already on disk.
 */
#include "discfixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Splits a sector count at 75 sectors a second. Sector 4660 gives 4660 / 4500 = 1 minute, 62 % 60
// = 2 seconds and 4660 % 75 = 10 frames, so "01:02:10".
std::string Msf(uint32_t sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / (60 * 75), (sectors / 75) % 60,
                sectors % 75);
  return text;
}

// A backslash and a quote inside the text are escaped with a backslash, as the program's cue
// sheets write them.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void AppendAudio(std::vector<uint8_t>& out, size_t track, uint64_t firstFrame, uint64_t frames,
                 bool bigEndian) {
  for (uint64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      // The unsigned cast keeps the bit pattern, so the shift below brings in no sign bits: -2
      // becomes 0xFFFE, stored as FE FF, or as FF FE when big-endian.
      const auto v = static_cast<uint16_t>(FixtureSample(track, firstFrame + f, ch));
      const uint8_t lo = v & 0xFF, hi = v >> 8;
      out.push_back(bigEndian ? hi : lo);
      out.push_back(bigEndian ? lo : hi);
    }
  }
}

void AppendDataSectors(std::vector<uint8_t>& out, uint32_t sectors) {
  for (uint32_t s = 0; s < sectors; ++s) {
    const size_t start = out.size();
    out.resize(start + kSectorBytes, 0);
    out[start] = 0;
    // Bytes 0 and 11 stay zero around these ten, which completes the 12-byte sync pattern. The
    // sector address in bytes 12 to 14 is left zero too.
    for (int i = 1; i <= 10; ++i) out[start + i] = 0xFF;
    out[start + 15] = 1;  // mode 1
  }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // One check covers a failed open as well, since writing to a stream that did not open leaves it
  // in the failed state.
  if (!file) throw std::runtime_error("cannot write " + path);
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> out;
  const auto size = static_cast<uint32_t>(pcm.size());
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows its own field: 36 more header bytes plus the samples, so one
  // sector of 2352 bytes gives 2388.
  PutLe(out, size + 36, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, 44100, 4);
  PutLe(out, 176400, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, size, 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

void AppendCdText(std::string& cue, const std::string& indent, const std::string& title,
                  const std::string& performer) {
  if (!title.empty()) cue += indent + "TITLE " + Quoted(title) + "\n";
  if (!performer.empty()) cue += indent + "PERFORMER " + Quoted(performer) + "\n";
}

}  // namespace

uint32_t SecondsToSectors(double seconds) {
  // Halves round away from zero: 0.5 seconds is 37.5 sectors and becomes 38.
  return static_cast<uint32_t>(std::lround(seconds * kSectorsPerSecond));
}

FixtureDisc AudioDisc(const std::vector<double>& seconds) {
  FixtureDisc disc;
  for (double s : seconds) disc.tracks.push_back({SecondsToSectors(s), false, 0, {}, {}, {}, {}});
  return disc;
}

int16_t FixtureSample(size_t trackIndex, uint64_t frame, int channel) {
  const double freq = 220.0 * (1.0 + 0.25 * static_cast<double>(trackIndex));
  const double phase = channel == 0 ? 0.0 : 1.0;
  const double tone =
      6000.0 * std::sin(2.0 * M_PI * freq * static_cast<double>(frame) / 44100.0 + phase);
  // Within a track, frame * 2 + channel numbers each sample once. The products may wrap, which is
  // well defined for unsigned values.
  uint64_t h = (frame * 2 + static_cast<uint64_t>(channel)) * 0x9E3779B97F4A7C15ull ^
               (static_cast<uint64_t>(trackIndex) + 1) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  // Seven bits give noise from -64 to 63. With a tone of at most 6000 either way the sum stays
  // between -6064 and 6063, so it fits in 16 bits.
  const int noise = static_cast<int>(h & 0x7F) - 64;
  return static_cast<int16_t>(std::lround(tone) + noise);
}

std::vector<uint8_t> ExpectedTrackPcm(const FixtureDisc& disc, size_t index) {
  std::vector<uint8_t> out;
  const FixtureTrack& t = disc.tracks.at(index);
  if (t.data) return out;
  // A sector holds 2352 / 4 = 588 stereo frames, so 75 sectors make 44100. The result is
  // little-endian whatever the disc's layout.
  const uint64_t frames = uint64_t{t.sectors} * kSectorBytes / 4;
  out.reserve(frames * 4);
  AppendAudio(out, index, 0, frames, false);
  return out;
}

// The track number 1000 + index must match the one WriteFixture uses for pregaps. The index must
// be in range, as it is not checked here.
std::vector<uint8_t> ExpectedPregapPcm(const FixtureDisc& disc, size_t index) {
  std::vector<uint8_t> out;
  AppendAudio(out, 1000 + index, 0, uint64_t{disc.tracks[index].pregapSectors} * kSectorBytes / 4,
              false);
  return out;
}

FixtureImage WriteFixture(const std::string& dir, const std::string& name,
                          const FixtureDisc& disc) {
  FixtureImage image;
  image.cuePath = dir + "/" + name + ".cue";
  std::string cue;
  if (!disc.catalog.empty()) cue += "CATALOG " + disc.catalog + "\n";
  AppendCdText(cue, "", disc.title, disc.performer);
  const bool perTrack = disc.layout == FixtureLayout::WavePerTrack;
  std::vector<uint8_t> bin;
  if (!perTrack) {
    const std::string binName = name + ".bin";
    image.dataFiles.push_back(dir + "/" + binName);
    cue += "FILE " + Quoted(binName) +
           (disc.layout == FixtureLayout::MotorolaBin ? " MOTOROLA\n" : " BINARY\n");
  }
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const FixtureTrack& t = disc.tracks[i];
    std::vector<uint8_t> wav;
    // With one wave file per track this buffer starts empty each time, so index times count from
    // that file's start. Otherwise they count from the start of the shared bin.
    std::vector<uint8_t>& out = perTrack ? wav : bin;
    if (perTrack) {
      char fileName[64];
      std::snprintf(fileName, sizeof fileName, "-%02zu.wav", i + 1);
      image.dataFiles.push_back(dir + "/" + name + fileName);
      cue += "FILE " + Quoted(name + fileName) + " WAVE\n";
    }
    const uint32_t start = static_cast<uint32_t>(out.size() / kSectorBytes);
    char header[64];
    std::snprintf(header, sizeof header, "  TRACK %02zu %s\n", i + 1,
                  t.data ? "MODE1/2352" : "AUDIO");
    cue += header;
    AppendCdText(cue, "    ", t.title, t.performer);
    if (!t.isrc.empty()) cue += "    ISRC " + t.isrc + "\n";
    if (!t.flags.empty()) cue += "    FLAGS " + t.flags + "\n";
    const bool bigEndian = disc.layout == FixtureLayout::MotorolaBin;
    if (t.pregapSectors && !perTrack) {
      cue += "    INDEX 00 " + Msf(start) + "\n";
      // Pregap audio has its own samples, so a test sees exactly where it is delivered.
      AppendAudio(out, 1000 + i, 0, uint64_t{t.pregapSectors} * kSectorBytes / 4, bigEndian);
    }
    // Measured after the pregap was appended: a 75-sector first track and a 10-sector pregap put
    // the second track's INDEX 00 at 00:01:00 and its INDEX 01 at 00:01:10.
    const uint32_t index1 = static_cast<uint32_t>(out.size() / kSectorBytes);
    // Only the sheet is damaged, since frames run from 0 to 74; the track's data is still written
    // in full.
    const bool badMsf = disc.damage == FixtureDamage::BadMsf && i == 1;
    cue += "    INDEX 01 " + (badMsf ? std::string("00:02:99") : Msf(index1)) + "\n";
    if (t.data)
      AppendDataSectors(out, t.sectors);
    else
      AppendAudio(out, i, 0, uint64_t{t.sectors} * kSectorBytes / 4, bigEndian);
    if (perTrack) WriteBytes(image.dataFiles.back(), WaveFile(wav));
  }
  if (!perTrack) {
    // Cuts off half of the last track's own sectors: 75 sectors lose 88200 bytes, so the file ends
    // inside a sector. The sheet is unchanged.
    if (disc.damage == FixtureDamage::TruncatedBin && !disc.tracks.empty())
      bin.resize(bin.size() - uint64_t{disc.tracks.back().sectors} * kSectorBytes / 2);
    WriteBytes(image.dataFiles.front(), bin);
  }
  // The files are deleted after writing, so the sheet and dataFiles still name them.
  if (disc.damage == FixtureDamage::MissingBin)
    for (const std::string& f : image.dataFiles) fs::remove(f);
  std::ofstream(image.cuePath) << cue;
  return image;
}

void NameWaveFilesLikeTracks(FixtureImage& image) {
  std::ifstream in(image.cuePath);
  std::string cue{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t i = 0; i < image.dataFiles.size(); ++i) {
    const fs::path old = image.dataFiles[i];
    const std::string name = "TRACK" + std::to_string(i + 1) + ".WAV";
    fs::rename(old, old.parent_path() / name);
    // The quotes are part of the search, so only a complete file name matches, and the type word
    // after it stays in place.
    const std::string quotedOld = "\"" + old.filename().string() + "\"";
    cue.replace(cue.find(quotedOld), quotedOld.size(), "\"" + name + "\"");
    image.dataFiles[i] = (old.parent_path() / name).string();
  }
  std::ofstream(image.cuePath, std::ios::trunc) << cue;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-test-XXXXXX").string();
  // mkdtemp creates the folder and overwrites the X's in place, so the pattern must be a writable
  // string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights come back first, so a folder that a test made read-only can still be emptied. The
  // error_code overloads report failure without throwing from the destructor.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace qm::test
