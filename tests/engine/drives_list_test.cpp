// The drive list, drive names and descriptions, and the error codes of the drive functions.
#include <cstring>
#include <thread>

#include "drives_support.h"

namespace qm::test {
namespace {

using DriveListTest = DriveTest;

// Physical drives depend on the machine, so positions are counted from the number found before any
// image is added, and the test holds with or without a real drive.
TEST_F(DriveListTest, ImagesFromTheEnvironmentFollowThePhysicalDrivesInOrder) {
  const DWORD physical = CountDrives();
  const std::string a = WriteFixture(m_dir.path(), "a", AudioDisc({1})).cuePath;
  const std::string b = WriteFixture(m_dir.path(), "b", AudioDisc({2})).cuePath;
  // The doubled colon leaves an empty entry between the two paths. The count of physical + 2 below
  // shows that it is skipped and does not become a drive of its own.
  setenv("QUILLMERE_DISC_IMAGES", (a + "::" + b).c_str(), 1);
  // The variable has to be set before the reset, so that the list built afterwards takes it in.
  BASS_CD_ResetDrives();

  ASSERT_EQ(CountDrives(), physical + 2);
  EXPECT_STREQ(BASS_CD_GetDriveName(physical), a.c_str());
  EXPECT_STREQ(BASS_CD_GetDriveName(physical + 1), b.c_str());
  EXPECT_STREQ(BASS_CD_GetDriveDescription(physical), "Virtual drive (CUE image)");
  // Each call replaces the error code, so it is checked directly after the call it belongs to.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(BASS_CD_GetDriveDescription(physical + 2), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  EXPECT_EQ(BASS_CD_GetDriveName(physical + 2), nullptr);
}

TEST_F(DriveListTest, AddedImagesComeLastAndAResetForgetsThem) {
  const DWORD physical = CountDrives();
  const std::string a = WriteFixture(m_dir.path(), "a", AudioDisc({1})).cuePath;
  const std::string b = WriteFixture(m_dir.path(), "b", AudioDisc({1})).cuePath;
  setenv("QUILLMERE_DISC_IMAGES", a.c_str(), 1);
  BASS_CD_ResetDrives();

  // The image from the variable already holds index physical. On a machine without drives, a is 0
  // and b becomes 1.
  EXPECT_EQ(BASS_CD_AddImage(b.c_str()), physical + 1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_STREQ(BASS_CD_GetDriveName(physical + 1), b.c_str());

  // The two images leave in different ways: a goes because the variable no longer names it, b
  // because the reset drops whatever AddImage added.
  unsetenv("QUILLMERE_DISC_IMAGES");
  BASS_CD_ResetDrives();
  EXPECT_EQ(CountDrives(), physical);
}

TEST_F(DriveListTest, AddImageRefusesAnEmptyPath) {
  EXPECT_EQ(BASS_CD_AddImage(""), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_EQ(BASS_CD_AddImage(nullptr), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(DriveListTest, DescriptionNamesTheKindOfImage) {
  struct Case {
    const char* file;
    const char* description;
  } const cases[] = {{"x.cue", "Virtual drive (CUE image)"},
                     {"x.CUE", "Virtual drive (CUE image)"},
                     {"x.toc", "Virtual drive (cdrdao TOC image)"},
                     {"x.nrg", "Virtual drive (NRG image)"},
                     {"x.iso", "Virtual drive (unknown image type)"}};
  for (const Case& c : cases) {
    // None of these files is created. Adding still succeeds, because the description follows from
    // the extension in either case, and the missing file only shows when IsReady is asked.
    const DWORD drive = Add(m_dir.File(c.file));
    EXPECT_STREQ(BASS_CD_GetDriveDescription(drive), c.description) << c.file;
    EXPECT_FALSE(BASS_CD_IsReady(drive)) << c.file << " does not exist";
  }
}

TEST_F(DriveListTest, DrivesHaveNoLetters) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  EXPECT_EQ(BASS_CD_GetDriveLetter(drive), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

TEST_F(DriveListTest, EveryFunctionRefusesADriveIndexPastTheEnd) {
  AddDisc(AudioDisc({1}));
  // Indices start at 0, so the count itself is the first invalid index.
  const DWORD bad = CountDrives();
  BASS_CD_INFO info{};
  info.size = sizeof info;
  struct Call {
    const char* name;
    // Turns each function's own way of failing (null, kNone or FALSE) into true, so that one loop
    // can check them all. The lambdas must stay without captures to convert to this pointer type.
    bool (*failed)(DWORD);
  } const calls[] = {
      {"GetDriveDescription", [](DWORD d) { return BASS_CD_GetDriveDescription(d) == nullptr; }},
      {"GetDriveName", [](DWORD d) { return BASS_CD_GetDriveName(d) == nullptr; }},
      {"GetDriveLetter", [](DWORD d) { return BASS_CD_GetDriveLetter(d) == kNone; }},
      {"GetInfo",
       [](DWORD d) {
         BASS_CD_INFO i{};
         // With a wrong size the call could fail with BASS_ERROR_ILLPARAM and hide the device
         // error expected here.
         i.size = sizeof i;
         return !BASS_CD_GetInfo(d, &i);
       }},
      {"Door", [](DWORD d) { return !BASS_CD_Door(d, BASS_CD_DOOR_OPEN); }},
      {"DoorIsOpen", [](DWORD d) { return !BASS_CD_DoorIsOpen(d); }},
      {"DoorIsLocked", [](DWORD d) { return !BASS_CD_DoorIsLocked(d); }},
      {"IsReady", [](DWORD d) { return !BASS_CD_IsReady(d); }},
      {"GetTracks", [](DWORD d) { return BASS_CD_GetTracks(d) == kNone; }},
      {"GetTrackLength", [](DWORD d) { return BASS_CD_GetTrackLength(d, 0) == kNone; }},
      {"GetID", [](DWORD d) { return BASS_CD_GetID(d, BASS_CDID_TEXT) == nullptr; }},
  };
  // One past the end, far past it, and the all-ones value that failed calls return as an index.
  for (DWORD drive : {bad, bad + 1000, kNone}) {
    for (const Call& call : calls) {
      BASS_CD_GetTracks(0);  // leaves some other error code behind
      EXPECT_TRUE(call.failed(drive)) << call.name << " " << drive;
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE) << call.name << " " << drive;
    }
  }
  EXPECT_EQ(qm::engine::GetDrive(bad), nullptr);
}

TEST_F(DriveListTest, GetInfoWantsARecordOf28Bytes) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  BASS_CD_INFO info;
  // The fill pattern makes a write to the record visible: an untouched rwflags still reads as four
  // 0xAB bytes.
  std::memset(&info, 0xAB, sizeof info);
  // Zero, one byte short and four bytes too long: only an exact 28 is accepted.
  for (DWORD size : {0u, 27u, 32u}) {
    info.size = size;
    EXPECT_FALSE(BASS_CD_GetInfo(drive, &info)) << size;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM) << size;
    EXPECT_EQ(info.rwflags, 0xABABABABu) << "the record stays untouched";
  }
  EXPECT_FALSE(BASS_CD_GetInfo(drive, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(DriveListTest, VirtualDriveReportsAnAccurateCdDaReader) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  static_assert(sizeof(BASS_CD_INFO) == 28);
  BASS_CD_INFO info;
  // Filled with junk so that the zeros expected for maxspeed and cache must have been written by
  // the call.
  std::memset(&info, 0xAB, sizeof info);
  info.size = 28;
  ASSERT_TRUE(BASS_CD_GetInfo(drive, &info));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(info.size, 28u);
  EXPECT_EQ(info.rwflags, DWORD{BASS_CD_RWFLAG_READCDR | BASS_CD_RWFLAG_READCDRW |
                                BASS_CD_RWFLAG_READCDDA | BASS_CD_RWFLAG_READCDDASA});
  EXPECT_EQ(info.canopen, 1u);
  EXPECT_EQ(info.canlock, 1u);
  EXPECT_EQ(info.maxspeed, 0u);
  EXPECT_EQ(info.cache, 0u);
  EXPECT_EQ(info.cdtext, 1u);
}

TEST_F(DriveListTest, TheFirstUseFromManyThreadsBuildsOneList) {
  const std::string a = WriteFixture(m_dir.path(), "a", AudioDisc({1})).cuePath;
  setenv("QUILLMERE_DISC_IMAGES", a.c_str(), 1);
  // After the reset, the threads' first calls race to build the list.
  BASS_CD_ResetDrives();
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized while they run. Each thread writes only its own
  // element, so no lock is needed, and the joins come before the counts are read.
  std::vector<DWORD> counts(4);
  for (size_t i = 0; i < counts.size(); ++i)
    threads.emplace_back([&counts, i] { counts[i] = CountDrives(); });
  for (auto& t : threads) t.join();
  for (DWORD count : counts) EXPECT_EQ(count, counts[0]);
  EXPECT_EQ(CountDrives(), counts[0]);
  EXPECT_STREQ(BASS_CD_GetDriveName(counts[0] - 1), a.c_str());
}

}  // namespace
}  // namespace qm::test
