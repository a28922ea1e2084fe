// Writes small CUE sheet disc images for the tests, with known PCM in every track.
//
// Layout of a generated image (SingleBin): one "<name>.bin" holding the tracks one after
// another, each track's optional pregap first (INDEX 00), then its INDEX 01 sectors. A data
// track is MODE1/2352 (sync pattern + zeros). Audio is 16-bit little-endian stereo at 44100 Hz;
// every sample depends on the track number and its position (a tone plus a hash), so a wrong
// track or a shifted byte never compares equal. A track runs from its INDEX 01 to the next
// track's INDEX 01, so the next track's pregap is delivered at the end of the track before it;
// ExpectedTrackPcm gives only the track's own INDEX 01 sectors. MotorolaBin stores the same samples
// big-endian; WavePerTrack writes "<name>-NN.wav" per track (pregaps not supported there). The
// sheet carries the disc's and the tracks' TITLE and PERFORMER, the disc's CATALOG and the tracks'
// ISRC when they are not empty (written as given, so a test may write malformed ones; in the
// quoted texts a backslash and a quote are escaped with a backslash).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSectorsPerSecond = 75;

struct FixtureTrack {
  uint32_t sectors = 75;       // INDEX 01 to the end of the track
  bool data = false;           // a MODE1/2352 data track
  uint32_t pregapSectors = 0;  // audio between INDEX 00 and INDEX 01
  std::string title;
  std::string performer;
  std::string isrc;
  std::string flags;  // the FLAGS line's words ("PRE DCP"), none when empty
};

enum class FixtureLayout { SingleBin, MotorolaBin, WavePerTrack };
enum class FixtureDamage {
  None,
  MissingBin,    // the data file is deleted
  TruncatedBin,  // the data file ends in the middle of the last track
  BadMsf,        // the second track's INDEX 01 is "00:02:99"
};

struct FixtureDisc {
  std::vector<FixtureTrack> tracks;
  std::string title;      // disc TITLE (album)
  std::string performer;  // disc PERFORMER (artist)
  std::string catalog;    // CATALOG (media catalog number)
  FixtureLayout layout = FixtureLayout::SingleBin;
  FixtureDamage damage = FixtureDamage::None;
};

struct FixtureImage {
  std::string cuePath;
  std::vector<std::string> dataFiles;
};

// Sectors for a duration, rounded to the nearest sector.
uint32_t SecondsToSectors(double seconds);

// A disc of audio tracks of the given lengths in seconds, without CD-TEXT.
FixtureDisc AudioDisc(const std::vector<double>& seconds);

// Writes <dir>/<name>.cue and its data files.
FixtureImage WriteFixture(const std::string& dir, const std::string& name, const FixtureDisc& disc);

// The PCM the engine must deliver for track `index` (0-based): sectors * 2352 bytes, 16-bit
// little-endian stereo. Empty for a data track.
std::vector<uint8_t> ExpectedTrackPcm(const FixtureDisc& disc, size_t index);

// The PCM of track `index`'s pregap (INDEX 00 to INDEX 01): pregapSectors * 2352 bytes.
std::vector<uint8_t> ExpectedPregapPcm(const FixtureDisc& disc, size_t index);

// The 16-bit sample of a track at a frame and channel.
int16_t FixtureSample(size_t trackIndex, uint64_t frame, int channel);

// Renames the data files of a WavePerTrack image to TRACK<n>.WAV, the names a WAV rip gives its
// files, and rewrites the sheet to match.
void NameWaveFilesLikeTracks(FixtureImage& image);

// A fresh temporary folder, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace qm::test
