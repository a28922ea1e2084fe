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

// Drive tests that stream through the engine: the engine started on its silent output, and no
// simulated drive left behind for the next test.
class StreamingDriveTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
    BASS_Free();
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  }
  void TearDown() override {
    BASS_Free();
    unsetenv("QUILLMERE_SIMULATED_DRIVE");
    DriveTest::TearDown();
  }
};

struct DecodedTrack {
  std::vector<uint8_t> pcm;
  std::vector<BASS_CD_ISSUE> issues;  // the stream's account of what it could not read well
};

// A whole track through the engine's CD stream, `blockBytes` at a time.
inline DecodedTrack DecodeTrack(DWORD drive, DWORD track, size_t blockBytes = 20000) {
  DecodedTrack out;
  const HSTREAM stream = BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE);
  EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
  if (!stream) return out;
  std::vector<uint8_t> block(blockBytes);
  for (;;) {
    const DWORD got = BASS_ChannelGetData(stream, block.data(), DWORD(block.size()));
    if (got == 0 || got == DWORD(-1)) break;
    out.pcm.insert(out.pcm.end(), block.begin(), block.begin() + got);
  }
  const DWORD count = BASS_CD_StreamGetIssues(stream, nullptr, 0);
  out.issues.resize(count);
  EXPECT_EQ(BASS_CD_StreamGetIssues(stream, out.issues.data(), count), count);
  EXPECT_EQ(BASS_CD_StreamGetProblems(stream), count);
  BASS_StreamFree(stream);
  return out;
}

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
