// The simulated drive: a disc image read as a physical drive is (libcdio, libcdio-paranoia, the
// same readers), with faults injected below paranoia.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "discreader.h"
#include "drives_support.h"
#include "simulateddrive.h"

namespace qm::test {
namespace {

// Three tracks of 2, 1 and 2 seconds: they start at sectors 0, 150 and 225; sector 160 is the
// second track's sector 10.
FixtureDisc SimulatedDisc() {
  FixtureDisc disc = AudioDisc({2, 1, 2});
  disc.title = "Simulated";
  disc.performer = "Tester";
  disc.catalog = "0724384260927";
  disc.tracks[0].title = "One";
  disc.tracks[1].isrc = "GBAYE0000002";
  disc.tracks[1].flags = "PRE DCP";
  return disc;
}

// The sectors of a track whose bytes differ from `want`.
std::set<size_t> WrongSectors(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  std::set<size_t> wrong;
  for (size_t b = 0; b < std::max(got.size(), want.size()); ++b)
    if (b >= got.size() || b >= want.size() || got[b] != want[b]) wrong.insert(b / kSectorBytes);
  return wrong;
}

std::set<std::pair<int, DWORD>> IssueSet(const std::vector<BASS_CD_ISSUE>& issues) {
  std::set<std::pair<int, DWORD>> set;
  for (const BASS_CD_ISSUE& i : issues) set.insert({i.sector, i.kind});
  return set;
}

class SimulatedDriveTest : public StreamingDriveTest {
 protected:
  void SetUp() override {
    StreamingDriveTest::SetUp();
    m_image = WriteFixture(m_dir.path(), "disc", m_disc).cuePath;
  }

  // The drive list with the simulated drive of `spec` (the image, then `faults`); its index.
  DWORD Simulate(const std::string& faults, const std::string& image = {}) {
    const std::string spec = (image.empty() ? m_image : image) + faults;
    setenv("QUILLMERE_SIMULATED_DRIVE", spec.c_str(), 1);
    BASS_CD_ResetDrives();
    const DWORD count = CountDrives();
    for (DWORD d = 0; d < count; ++d)
      if (std::string(BASS_CD_GetDriveDescription(d)) == "QUILLMRE SIMULATED") return d;
    ADD_FAILURE() << "no simulated drive";
    return 0;
  }

  FixtureDisc m_disc = SimulatedDisc();
  std::string m_image;
};

struct FaultCase {
  const char* name;
  const char* faults;
  DWORD mode;
  int correction;                // the read offset set on the drive
  std::vector<size_t> wrong[3];  // sectors of each track that differ from the disc
  std::set<std::pair<int, DWORD>> issues[3];
};

TEST_F(SimulatedDriveTest, FaultsShowAsTheyWouldOnARealDrive) {
  constexpr DWORD kSecure = BASS_CD_READ_SECURE;
  constexpr DWORD kBurst = BASS_CD_READ_BURST;
  const FaultCase cases[] = {
      {"no fault", "", kSecure, 0, {}, {}},
      {"random bytes are read again", ";random=0.05", kSecure, 0, {}, {}},
      {"corrected jitter is no issue", ";jitter=3", kSecure, 0, {}, {}},
      {"a flaky sector is read again", ";flaky=160", kSecure, 0, {}, {}},
      // The same wrong bytes every time: error correction cannot know.
      {"a sticky sector passes unseen", ";sticky=160", kSecure, 0, {{}, {10}, {}}, {}},
      {"slow reads are still right", ";slow=1", kSecure, 0, {}, {}},
      // The drive returns what lies 30 samples on: the correction reads 30 samples back, and the
      // disc's first 30 samples lie before anything the drive can read.
      {"an offset drive corrected", ";offset=30", kSecure, -30, {{0}, {}, {}}, {}},
      {"a negative offset corrected", ";offset=-30", kSecure, 30, {{}, {}, {149}}, {}},
      {"burst reads a clean disc", "", kBurst, 0, {}, {}},
      {"burst takes a flaky sector's first read", ";flaky=160", kBurst, 0, {{}, {10}, {}}, {}},
      {"burst gives a dead sector as silence",
       ";dead=160",
       kBurst,
       0,
       {{}, {10}, {}},
       {{}, {{10, BASS_CD_ISSUE_READERROR}}, {}}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD drive = Simulate(c.faults);
    ASSERT_TRUE(BASS_CD_SetReadMode(drive, c.mode));
    ASSERT_TRUE(BASS_CD_SetOffset(drive, c.correction));
    for (DWORD t = 0; t < 3; ++t) {
      SCOPED_TRACE("track " + std::to_string(t + 1));
      const DecodedTrack got = DecodeTrack(drive, t);
      const std::set<size_t> wrong(c.wrong[t].begin(), c.wrong[t].end());
      EXPECT_EQ(WrongSectors(got.pcm, ExpectedTrackPcm(m_disc, t)), wrong);
      EXPECT_EQ(IssueSet(got.issues), c.issues[t]);
    }
  }
}

TEST_F(SimulatedDriveTest, ADeadSectorIsAReadIssueAtItsPlaceAndNowhereElse) {
  // Sector 160 never reads: paranoia gives up on it, and says where. On a held drive paranoia
  // meets it while it reads ahead of track 1; the issue is still track 2's.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    const DWORD drive = Simulate(";dead=160");
    if (held) {
      ASSERT_TRUE(BASS_CD_HoldDrive(drive, TRUE));
    }
    EXPECT_TRUE(DecodeTrack(drive, 0).issues.empty());
    const DecodedTrack second = DecodeTrack(drive, 1);
    EXPECT_TRUE(DecodeTrack(drive, 2).issues.empty());
    ASSERT_FALSE(second.issues.empty());
    for (const BASS_CD_ISSUE& issue : second.issues) EXPECT_EQ(issue.sector, 10);
    EXPECT_TRUE(IssueSet(second.issues).count({10, BASS_CD_ISSUE_READERROR}));
    EXPECT_TRUE(WrongSectors(second.pcm, ExpectedTrackPcm(m_disc, 1)).count(10));
  }
}

TEST_F(SimulatedDriveTest, IsListedAsADriveWithTheImagesDiscCodesAndFlags) {
  const DWORD drive = Simulate("");
  const DWORD image = Add(m_image);
  EXPECT_STREQ(BASS_CD_GetDriveName(drive), "/dev/quillmere-simulated");
  EXPECT_STREQ(BASS_CD_GetDriveError(drive), "");
  EXPECT_TRUE(BASS_CD_IsReady(drive));
  BASS_CD_INFO info{};
  info.size = sizeof info;
  ASSERT_TRUE(BASS_CD_GetInfo(drive, &info));
  EXPECT_EQ(info.maxspeed, 48u * 176);
  EXPECT_TRUE(info.rwflags & BASS_CD_RWFLAG_READCDDA);

  // Read through libcdio's image driver, the disc is the one the image drive shows.
  BASS_CD_TOC simulated{}, direct{};
  ASSERT_TRUE(BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &simulated));
  ASSERT_TRUE(BASS_CD_GetTOC(image, BASS_CD_TOC_LBA, &direct));
  ASSERT_EQ(simulated.last, 3);
  for (int t = 0; t <= 3; ++t) {
    EXPECT_EQ(simulated.tracks[t].lba, direct.tracks[t].lba) << t;
    EXPECT_EQ(simulated.tracks[t].adrcon, direct.tracks[t].adrcon) << t;
  }
  EXPECT_EQ(simulated.tracks[1].adrcon & 0x0F, BASS_CD_TOC_CON_PRE | BASS_CD_TOC_CON_COPY);
  EXPECT_EQ(simulated.tracks[0].adrcon & 0x0F, 0);
  EXPECT_EQ(CdTextOf(drive), CdTextOf(image));
  EXPECT_NE(CdTextOf(drive).find("TITLE1=One"), std::string::npos);
  EXPECT_STREQ(BASS_CD_GetID(drive, BASS_CDID_UPC), "0724384260927");
  EXPECT_STREQ(BASS_CD_GetID(drive, BASS_CDID_ISRC + 1), "GBAYE0000002");
  EXPECT_EQ(BASS_CD_GetID(drive, BASS_CDID_ISRC + 0), nullptr);
}

TEST_F(SimulatedDriveTest, ASpecItCannotUseGivesADriveThatSaysWhy) {
  struct Case {
    const char* name;
    std::string spec;
    const char* reason;
  } const cases[] = {
      {"unknown fault", m_image + ";wobble=3", "unknown fault \"wobble=3\""},
      {"bad number", m_image + ";dead=x", "bad value in \"dead=x\""},
      {"fraction above one", m_image + ";random=2", "bad value in \"random=2\""},
      {"no image", ";dead=3", "no disc image"},
      {"missing image", m_dir.File("none.cue"), "libcdio cannot read the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("QUILLMERE_SIMULATED_DRIVE", c.spec.c_str(), 1);
    BASS_CD_ResetDrives();
    DWORD drive = 0;
    while (BASS_CD_GetDriveDescription(drive) &&
           std::string(BASS_CD_GetDriveDescription(drive)) != "QUILLMRE SIMULATED")
      ++drive;
    ASSERT_NE(BASS_CD_GetDriveDescription(drive), nullptr);
    EXPECT_NE(std::string(BASS_CD_GetDriveError(drive)).find(c.reason), std::string::npos)
        << BASS_CD_GetDriveError(drive);
    EXPECT_FALSE(BASS_CD_IsReady(drive));
    EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE), 0u);
  }
}

TEST_F(SimulatedDriveTest, AHeldDriveReadsEveryTrackAndNeighbourThroughOneParanoia) {
  const DWORD drive = Simulate(";jitter=5");
  ASSERT_TRUE(BASS_CD_SetOffset(drive, 700));  // every track reads into the next one
  struct Case {
    const char* name;
    bool hold;
    uint64_t instances;
  } const cases[] = {{"held", true, 1}, {"not held: one per track", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = engine::ParanoiaInstancesMade();
    if (c.hold) {
      ASSERT_TRUE(BASS_CD_HoldDrive(drive, TRUE));
    }
    for (DWORD t = 0; t < 3; ++t) EXPECT_TRUE(DecodeTrack(drive, t).issues.empty());
    EXPECT_EQ(engine::ParanoiaInstancesMade() - before, c.instances);
    ASSERT_TRUE(BASS_CD_HoldDrive(drive, FALSE));
  }
}

// As in a rip: one thread reads the tracks (each track's stream opening its neighbour's reader
// for the read offset, and its readers going when the stream does) while another asks for the
// table of contents and the disc's codes, each time opening the disc again. Every read is the
// disc's and every question is answered.
TEST_F(SimulatedDriveTest, ReadsOnOneThreadWhileAnotherAsksForTheTocAndTheCodes) {
  const DWORD drive = Simulate(";offset=30");
  ASSERT_TRUE(BASS_CD_SetOffset(drive, -30));
  const std::set<size_t> wrong[3] = {{0}, {}, {}};  // the disc's first 30 samples cannot be read
  std::atomic<bool> reading{true};
  std::atomic<int> asked{0};
  std::atomic<int> unanswered{0};
  std::thread asker([&] {
    while (reading) {
      for (DWORD t = 0; t < 3; ++t)
        if (BASS_CD_GetTrackLength(drive, t) != ExpectedTrackPcm(m_disc, t).size()) ++unanswered;
      const char* isrc = BASS_CD_GetID(drive, BASS_CDID_ISRC + 1);
      if (!isrc || std::string(isrc) != "GBAYE0000002") ++unanswered;
      if (!BASS_CD_GetID(drive, BASS_CDID_UPC)) ++unanswered;
      ++asked;
    }
  });
  constexpr int kRounds = 15;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    for (DWORD t = 0; t < 3; ++t) {
      SCOPED_TRACE("round " + std::to_string(round) + ", track " + std::to_string(t + 1));
      EXPECT_EQ(WrongSectors(DecodeTrack(drive, t).pcm, ExpectedTrackPcm(m_disc, t)), wrong[t]);
    }
  }
  reading = false;
  asker.join();
  EXPECT_GT(asked.load(), 0);
  EXPECT_EQ(unanswered.load(), 0);
}

// Track 2 read 30 samples back needs track 1's reader, which cannot be opened while the door is
// open: the read fails with the drive's reason, the stream can still say its issues, and a read
// once the disc is back gets the samples.
TEST_F(SimulatedDriveTest, ANeighbourThatCannotBeOpenedFailsTheReadUntilItCanBe) {
  const DWORD drive = Simulate(";offset=30");
  ASSERT_TRUE(BASS_CD_SetOffset(drive, -30));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 1, BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  std::vector<uint8_t> block(kSectorBytes * 4);
  EXPECT_EQ(BASS_ChannelGetData(stream, block.data(), DWORD(block.size())), DWORD(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_StreamGetIssues(stream, nullptr, 0), 0u);
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE));
  ASSERT_EQ(BASS_ChannelGetData(stream, block.data(), DWORD(block.size())), block.size());
  const std::vector<uint8_t> want = ExpectedTrackPcm(m_disc, 1);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), want.begin()));
  EXPECT_EQ(BASS_CD_StreamGetIssues(stream, nullptr, 0), 0u);
  BASS_StreamFree(stream);
}

TEST_F(SimulatedDriveTest, AColdStartOrAnOpenedDoorEndsTheWarmReader) {
  const DWORD drive = Simulate("");
  ASSERT_TRUE(BASS_CD_HoldDrive(drive, TRUE));
  const uint64_t held = engine::ParanoiaInstancesMade();
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(m_disc, 0));
  ASSERT_TRUE(BASS_CD_ColdStart(drive));
  EXPECT_EQ(engine::ParanoiaInstancesMade(), held + 1);
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(m_disc, 0));
  EXPECT_EQ(engine::ParanoiaInstancesMade(), held + 1);

  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  EXPECT_FALSE(BASS_CD_IsReady(drive));
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE), 0u);
  EXPECT_FALSE(BASS_CD_HoldDrive(drive, TRUE));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE));
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(m_disc, 0));
  EXPECT_EQ(engine::ParanoiaInstancesMade(), held + 2);  // the held one went with the disc
}

TEST_F(SimulatedDriveTest, AColdStartMakesTheDrivesCacheForgetTheTrack) {
  // 2 and 16 seconds: the simulated drive's 2048 kB cache holds 892 sectors, less than the disc.
  const FixtureDisc disc = AudioDisc({2, 16});
  const DWORD drive = Simulate("", WriteFixture(m_dir.path(), "long", disc).cuePath);
  auto* simulated = dynamic_cast<engine::SimulatedDrive*>(engine::GetDrive(drive));
  ASSERT_NE(simulated, nullptr);
  ASSERT_TRUE(BASS_CD_HoldDrive(drive, TRUE));
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(disc, 0));
  ASSERT_TRUE(BASS_CD_ColdStart(drive));
  // The cache's worth of sectors at the disc's other end were read last.
  const auto [first, count] = simulated->LastRead();
  EXPECT_EQ(first + count, 1350);
  EXPECT_GT(first, 1350 - 892 - 1);
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(disc, 0));
}

TEST_F(SimulatedDriveTest, TheSpeedAskedForReachesTheDriveAndIsReported) {
  const DWORD drive = Simulate("");
  auto* simulated = dynamic_cast<engine::SimulatedDrive*>(engine::GetDrive(drive));
  ASSERT_NE(simulated, nullptr);
  EXPECT_EQ(BASS_CD_GetSpeed(drive), 0u);  // nothing asked: not known
  struct Case {
    DWORD speed;
    int asked;  // what the mechanism is told
    DWORD inEffect;
  } const cases[] = {{8, 8, 8}, {0, -1, 48}, {52, 52, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ASSERT_TRUE(BASS_CD_SetSpeed(drive, c.speed));
    EXPECT_EQ(simulated->SpeedAsked(), c.asked);
    EXPECT_EQ(BASS_CD_GetSpeed(drive), c.inEffect);
  }
  // A reader opened later asks again: the drive forgets its speed with the disc.
  ASSERT_TRUE(BASS_CD_SetSpeed(drive, 4));
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE));
  EXPECT_EQ(DecodeTrack(drive, 0).pcm, ExpectedTrackPcm(m_disc, 0));
  EXPECT_EQ(simulated->SpeedAsked(), 4);

  // An image drive takes no speed.
  const DWORD image = Add(m_image);
  EXPECT_FALSE(BASS_CD_SetSpeed(image, 8));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_CD_GetSpeed(image), 0u);
  EXPECT_FALSE(BASS_CD_SetReadMode(drive, 7));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

}  // namespace
}  // namespace qm::test
