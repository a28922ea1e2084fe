// The simulated tray of a virtual drive: door, lock, readiness, and readers cut off by an opening.
#include <atomic>
#include <thread>

#include "drives_support.h"

namespace qm::test {
namespace {

using DriveTrayTest = DriveTest;

// The answers expected from the drive at one moment. In these tests ready is the opposite of open,
// and locked is independent of both.
struct TrayState {
  bool open, locked, ready;
};

// Asks the drive four questions and compares each answer with the state. The checks are EXPECTs,
// so one wrong answer does not hide the others, and the step name tells which row of a table
// failed.
void ExpectTray(DWORD drive, TrayState state, const char* step) {
  EXPECT_EQ(BASS_CD_DoorIsOpen(drive) != 0, state.open) << step;
  EXPECT_EQ(BASS_CD_DoorIsLocked(drive) != 0, state.locked) << step;
  EXPECT_EQ(BASS_CD_IsReady(drive) != 0, state.ready) << step;
  // A track count must be refused exactly when the drive is not ready.
  EXPECT_EQ(BASS_CD_GetTracks(drive) == kNone, !state.ready) << step;
}

TEST_F(DriveTrayTest, DoorAndLockChangeTheState) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  ExpectTray(drive, {false, false, true}, "start");
  // The rows build on each other: each action meets the state the row before it left. "lock while
  // open" leaves {true, true, false}, and the close after it still works and gives {false, true,
  // true}, so a lock blocks opening but not closing.
  struct Step {
    DWORD action;
    bool result;
    int error;
    TrayState after;
    const char* name;
  } const steps[] = {
      {BASS_CD_DOOR_OPEN, true, BASS_OK, {true, false, false}, "open"},
      {BASS_CD_DOOR_OPEN, true, BASS_OK, {true, false, false}, "open again"},
      {BASS_CD_DOOR_CLOSE, true, BASS_OK, {false, false, true}, "close"},
      {BASS_CD_DOOR_LOCK, true, BASS_OK, {false, true, true}, "lock"},
      {BASS_CD_DOOR_OPEN, false, BASS_ERROR_NOTAVAIL, {false, true, true}, "open while locked"},
      {BASS_CD_DOOR_UNLOCK, true, BASS_OK, {false, false, true}, "unlock"},
      {BASS_CD_DOOR_OPEN, true, BASS_OK, {true, false, false}, "open after unlock"},
      {BASS_CD_DOOR_LOCK, true, BASS_OK, {true, true, false}, "lock while open"},
      {BASS_CD_DOOR_CLOSE, true, BASS_OK, {false, true, true}, "close while locked"},
      {4, false, BASS_ERROR_ILLPARAM, {false, true, true}, "unknown action"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(BASS_CD_Door(drive, s.action) != 0, s.result) << s.name;
    // The error has to be read before ExpectTray runs, because its track query on an open tray
    // fails and sets BASS_ERROR_NOCD itself.
    EXPECT_EQ(BASS_ErrorGetCode(), s.error) << s.name;
    ExpectTray(drive, s.after, s.name);
  }
}

TEST_F(DriveTrayTest, AnOpenTrayHasNoDisc) {
  const DWORD drive = AddDisc(AudioDisc({1, 1}));
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  EXPECT_EQ(BASS_CD_GetTracks(drive), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  int error = 0;
  // OpenTrack hands its error back through the pointer, so this checks that the engine's inner
  // call gives the same reason as the public functions above.
  EXPECT_FALSE(qm::engine::GetDrive(drive)->OpenTrack(0, &error));
  EXPECT_EQ(error, BASS_ERROR_NOCD);
}

TEST_F(DriveTrayTest, ReadersFailOnceTheTrayHasOpenedEvenAfterItCloses) {
  const FixtureDisc disc = AudioDisc({2});
  const DWORD drive = AddDisc(disc);
  int error = 0;
  auto before = qm::engine::GetDrive(drive)->OpenTrack(0, &error);
  ASSERT_TRUE(before);
  std::vector<uint8_t> buffer(4 * kSectorBytes);
  // A good read first, so that the failures below can only come from the opening.
  ASSERT_EQ(before->Read(0, 4, buffer.data(), &error), 4);

  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  error = 0;
  // Two seconds are 150 sectors, so sectors 4 to 7 lie well inside the track and the -1 cannot
  // mean its end. The error is zeroed before each read to show that this read set it.
  EXPECT_EQ(before->Read(4, 4, buffer.data(), &error), -1);
  EXPECT_EQ(error, BASS_ERROR_NOCD);
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE));
  error = 0;
  // The same disc is back in the drive, but a reader that was cut off stays cut off; only a new
  // one can read.
  EXPECT_EQ(before->Read(4, 4, buffer.data(), &error), -1);
  EXPECT_EQ(error, BASS_ERROR_NOCD);

  // A reader made after the tray closed reads the disc again.
  EXPECT_TRUE(ReadTrack(drive, 0) == ExpectedTrackPcm(disc, 0));
}

TEST_F(DriveTrayTest, LockingKeepsReadersGoing) {
  const FixtureDisc disc = AudioDisc({1});
  const DWORD drive = AddDisc(disc);
  int error = 0;
  auto source = qm::engine::GetDrive(drive)->OpenTrack(0, &error);
  ASSERT_TRUE(source);
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_LOCK));
  // The lock makes this opening fail, and a refused opening must not cut off the reader made
  // before it.
  EXPECT_FALSE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_UNLOCK));
  std::vector<uint8_t> buffer(kSectorBytes);
  EXPECT_EQ(source->Read(0, 1, buffer.data(), &error), 1);
}

TEST_F(DriveTrayTest, AReaderOnAnotherThreadStopsAtTheOpening) {
  // Once the opening is seen, every later read fails; before it, reads give the right data.
  const FixtureDisc disc = AudioDisc({30});
  const DWORD drive = AddDisc(disc);
  const std::vector<uint8_t> expected = ExpectedTrackPcm(disc, 0);
  int error = 0;
  auto source = qm::engine::GetDrive(drive)->OpenTrack(0, &error);
  ASSERT_TRUE(source);
  std::atomic<bool> opened{false};
  // Plain bools are enough: only the reader thread writes them, and the test looks at them after
  // join().
  bool wrongData = false, readAfterOpening = false;
  std::thread reader([&] {
    std::vector<uint8_t> buffer(kSectorBytes);
    // 30 seconds at 75 sectors each are 2250 sectors. After sector 2249 the count wraps to 0, so
    // the loop never runs off the track and ends only when a read fails.
    for (uint32_t sector = 0;; sector = (sector + 1) % 2250) {
      // The flag is taken before the read. Taken afterwards, it could already be true for a read
      // that finished before the opening, and a correct read would count as an error.
      const bool openedBefore = opened.load();
      int readError = 0;
      const int got = source->Read(sector, 1, buffer.data(), &readError);
      if (got < 0) break;
      readAfterOpening |= openedBefore;
      wrongData |=
          !std::equal(buffer.begin(), buffer.end(), expected.begin() + sector * kSectorBytes);
    }
  });
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  // Set only after BASS_CD_Door has returned, so true means that the opening is complete. A read
  // that overlaps the opening may end either way.
  opened = true;
  reader.join();
  EXPECT_FALSE(wrongData);
  EXPECT_FALSE(readAfterOpening);
}

}  // namespace
}  // namespace qm::test
