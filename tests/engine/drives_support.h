// Helpers shared by the drive tests: images as drives, and reading a whole track.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bass.h"
#include "cddrive.h"
#include "discfixture.h"

namespace qm::test {

constexpr DWORD kNone = static_cast<DWORD>(-1);

// Starts every test from a drive list without images.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLMERE_DISC_IMAGES");
    BASS_CD_ResetDrives();
  }
  void TearDown() override {
    unsetenv("QUILLMERE_DISC_IMAGES");
    BASS_CD_ResetDrives();
  }

  // Adds an image as a drive and returns its index.
  static DWORD Add(const std::string& path) {
    const DWORD drive = BASS_CD_AddImage(path.c_str());
    EXPECT_NE(drive, kNone) << path;
    return drive;
  }

  DWORD AddDisc(const FixtureDisc& disc, const std::string& name = "disc") {
    return Add(WriteFixture(m_dir.path(), name, disc).cuePath);
  }

  TempDir m_dir;
};

inline DWORD CountDrives() {
  DWORD count = 0;
  while (BASS_CD_GetDriveDescription(count)) ++count;
  return count;
}

// Reads a whole track through the drive's sector reader, `chunk` sectors at a time. Fails the
// test on a read error.
inline std::vector<uint8_t> ReadTrack(DWORD drive, uint32_t track, uint32_t chunk = 7) {
  std::vector<uint8_t> pcm;
  int error = 0;
  auto source = qm::engine::GetDrive(drive)->OpenTrack(track, &error);
  EXPECT_TRUE(source) << "error " << error;
  if (!source) return pcm;
  std::vector<uint8_t> buffer(size_t{chunk} * kSectorBytes);
  for (uint32_t sector = 0;;) {
    const int got = source->Read(sector, chunk, buffer.data(), &error);
    EXPECT_GE(got, 0) << "error " << error << " at sector " << sector;
    if (got <= 0) break;
    pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * kSectorBytes);
    sector += static_cast<uint32_t>(got);
  }
  return pcm;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces every `from` in the file with `to`.
inline void EditFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadText(path);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  WriteText(path, text);
}

// The CD-TEXT block of a drive as one string, its NULs included, or "" when there is none.
inline std::string CdTextOf(DWORD drive) {
  const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT);
  if (!block) return {};
  size_t size = 0;
  while (block[size] || block[size + 1]) ++size;
  return std::string(block, size + 2);
}

}  // namespace qm::test
