// Images the engine refuses, and the reasons it gives: damaged CUE sheets, files that are not
// regular files, sheets too large, images that do not exist.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "drives_support.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Everything written to the process's stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() : m_file(std::tmpfile()) {
    std::fflush(stderr);
    m_saved = dup(2);
    dup2(fileno(m_file), 2);
  }
  ~StderrCapture() {
    Restore();
    std::fclose(m_file);
  }
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(m_file);
    for (int c; (c = std::fgetc(m_file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
  }
  FILE* m_file;
  int m_saved = -1;
};

std::string DriveError(DWORD drive) {
  const char* error = BASS_CD_GetDriveError(drive);
  return error ? error : "(null)";
}

using DriveRefusalTest = DriveTest;

// A three-track sheet as the fixture writes it:
//   1 FILE "disc.bin" BINARY      2 TRACK 01 AUDIO   3 INDEX 01 00:00:00
//   4 TRACK 02 AUDIO              5 INDEX 01 00:01:00
//   6 TRACK 03 AUDIO              7 INDEX 01 00:02:00
struct SheetCase {
  const char* name;
  std::string from;  // text of the sheet to replace
  std::string to;
  std::string fault;  // what the reason must say, after the sheet's path
};

const SheetCase kDamagedSheets[] = {
    {"InchMarkInATitle", "  TRACK 02 AUDIO\n",
     "  TRACK 02 AUDIO\n    TITLE \"Blue Monday (12\" Version)\"\n",
     ": line 5: bad character 'V' (and 8 more)"},
    {"JunkWord", "  TRACK 01 AUDIO\n", "  TRACK 01 AUDIO\nMxx\n",
     ": line 3: bad character 'M' (and 2 more); line 4: syntax error"},
    {"ControlCharacter", "  TRACK 03 AUDIO\n", "  TRACK 03 AUDIO\n\x01\n",
     ": line 7: bad character 0x01; line 8: syntax error"},
    {"TrackWithoutMode", "  TRACK 02 AUDIO\n", "  TRACK 02\n", ": line 5: syntax error"},
    {"NulByte", "  TRACK 03 AUDIO\n", std::string("  TRACK 03 AUDIO\n\0\n", 19),
     ": line 7: a NUL byte"},
    {"BadTime", "INDEX 01 00:01:00", "INDEX 01 00:01:75",
     ": line 5: bad time in \"INDEX 01 00:01:75\""},
};

class DamagedSheetTest : public DriveTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(DamagedSheetTest, IsRefusedNamingTheSheetTheLineAndTheFault) {
  const SheetCase& c = GetParam();
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", AudioDisc({1, 1, 1}));
  std::string sheet = ReadText(image.cuePath);
  const size_t at = sheet.find(c.from);
  ASSERT_NE(at, std::string::npos) << sheet;
  sheet.replace(at, c.from.size(), c.to);
  WriteText(image.cuePath, sheet);

  StderrCapture capture;
  const DWORD drive = Add(image.cuePath);
  const bool ready = BASS_CD_IsReady(drive);
  const std::string error = DriveError(drive);
  const std::string printed = capture.Text();
  EXPECT_FALSE(ready);
  EXPECT_EQ(BASS_CD_GetTracks(drive), kNone);
  EXPECT_EQ(error, image.cuePath + c.fault);
  // libcue's own messages are in the reason, never on the terminal.
  EXPECT_EQ(printed, "");
}

INSTANTIATE_TEST_SUITE_P(Sheets, DamagedSheetTest, ::testing::ValuesIn(kDamagedSheets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveRefusalTest, ALastLineWithoutItsNewlineIsValid) {
  const FixtureDisc disc = AudioDisc({1, 2});
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  std::string sheet = ReadText(image.cuePath);
  while (!sheet.empty() && (sheet.back() == '\n' || sheet.back() == '\r')) sheet.pop_back();
  WriteText(image.cuePath, sheet);
  const DWORD drive = Add(image.cuePath);
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << DriveError(drive);
  EXPECT_EQ(BASS_CD_GetTracks(drive), 2u);
  EXPECT_EQ(ReadTrack(drive, 1), ExpectedTrackPcm(disc, 1));
  EXPECT_EQ(DriveError(drive), "");
}

TEST_F(DriveRefusalTest, AGoodImageHasNoErrorAndADriveBeyondTheListHasNone) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  EXPECT_EQ(DriveError(drive), "");
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(BASS_CD_GetDriveError(drive + 1), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

// Files that are not regular files: opening one must neither block (a FIFO without a writer) nor
// read without end (a device).
struct SpecialCase {
  const char* name;
  const char* image;  // the path given to the engine, in the test's folder
  // Makes the special file; the sheet or data file it stands for.
  void (*make)(const TempDir& dir);
  const char* fault;
};

void MakeFifo(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

const SpecialCase kSpecialFiles[] = {
    {"FifoAsSheet", "disc.cue", [](const TempDir& d) { MakeFifo(d.File("disc.cue")); },
     ": not a regular file"},
    {"FifoAsDataFile", "disc.cue",
     [](const TempDir& d) {
       WriteFixture(d.path(), "disc", AudioDisc({1}));
       fs::remove(d.File("disc.bin"));
       MakeFifo(d.File("disc.bin"));
     },
     ": data file %DIR%/disc.bin: not a regular file"},
    {"FifoAsWaveFile", "wave.cue",
     [](const TempDir& d) {
       WriteText(d.File("wave.cue"),
                 "FILE \"t.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
       MakeFifo(d.File("t.wav"));
     },
     ": data file %DIR%/t.wav: not a regular file"},
    {"DeviceAsSheet", "zero.cue",
     [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("zero.cue")); },
     ": not a regular file"},
    {"EndlessToc", "zero.toc",
     [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("zero.toc")); },
     ": not a regular file"},
    {"FifoAsNrg", "disc.nrg", [](const TempDir& d) { MakeFifo(d.File("disc.nrg")); },
     ": not a regular file"},
    {"FolderAsSheet", "dir.cue", [](const TempDir& d) { fs::create_directory(d.File("dir.cue")); },
     ": a folder, not a file"},
    {"MissingSheet", "none.cue", [](const TempDir&) {}, ": cannot open: No such file or directory"},
};

class SpecialFileTest : public DriveTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileTest, IsRefusedAtOnceWithAReason) {
  const SpecialCase& c = GetParam();
  c.make(m_dir);
  const std::string path = m_dir.File(c.image);
  const auto start = std::chrono::steady_clock::now();
  const DWORD drive = Add(path);
  EXPECT_FALSE(BASS_CD_IsReady(drive));
  std::string fault = c.fault;
  if (const size_t at = fault.find("%DIR%"); at != std::string::npos)
    fault.replace(at, 5, m_dir.path());
  EXPECT_EQ(DriveError(drive), path + fault);
  // Nothing waited on the file (a blocked open never returns at all).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialFileTest, ::testing::ValuesIn(kSpecialFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveRefusalTest, SheetsOverOneMebibyteAreRefused) {
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", AudioDisc({1}));
  const std::string sheet = ReadText(image.cuePath);
  WriteText(image.cuePath, std::string((1 << 20) - sheet.size(), '\n') + sheet);
  EXPECT_TRUE(BASS_CD_IsReady(Add(image.cuePath))) << "exactly 1 MiB is allowed";
  WriteText(image.cuePath, std::string((1 << 20) - sheet.size() + 1, '\n') + sheet);
  const DWORD over = Add(image.cuePath);
  EXPECT_FALSE(BASS_CD_IsReady(over));
  EXPECT_EQ(DriveError(over), image.cuePath + ": larger than 1 MiB");
}

TEST_F(DriveRefusalTest, MissingImagesFromTheEnvironmentAreReported) {
  const std::string good = WriteFixture(m_dir.path(), "good", AudioDisc({1})).cuePath;
  const std::string missing = m_dir.File("gone.cue");
  setenv("QUILLMERE_DISC_IMAGES", (missing + ":" + good).c_str(), 1);
  BASS_CD_ResetDrives();
  StderrCapture capture;
  const DWORD count = CountDrives();
  const std::string printed = capture.Text();
  EXPECT_EQ(printed, "quillmere engine: the disc image " + missing +
                         " named in QUILLMERE_DISC_IMAGES does not exist\n");
  // Still listed, so that the drive numbers stay as the variable gives them, with the reason.
  ASSERT_GE(count, 2u);
  EXPECT_STREQ(BASS_CD_GetDriveName(count - 2), missing.c_str());
  EXPECT_EQ(DriveError(count - 2), missing + ": cannot open: No such file or directory");
  EXPECT_EQ(DriveError(count - 1), "");
}

}  // namespace
}  // namespace qm::test
