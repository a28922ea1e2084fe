// A physical drive's capabilities: MMC mode page 0x2A and libcdio's capability bits.
#include <gtest/gtest.h>

#include <vector>

#include "bass.h"
#include "drivecaps.h"

namespace qm::engine {
namespace {

// A MODE SENSE(10) answer: 8-byte header (with `descriptorBytes` of block descriptors after
// it), then a page 0x2A of 20 bytes.
std::vector<uint8_t> ModeSense(std::vector<uint8_t> page, uint8_t descriptorBytes = 0) {
  std::vector<uint8_t> data(8 + descriptorBytes, 0);
  data.insert(data.end(), page.begin(), page.end());
  const size_t length = data.size() - 2;
  data[0] = static_cast<uint8_t>(length >> 8);
  data[1] = static_cast<uint8_t>(length);
  data[7] = descriptorBytes;
  return data;
}

// A drive that reads CD-R, CD-RW, DVD-ROM, Mode 2 Form 1, multisession and accurate CD-DA, can
// lock and eject, reads at 7056 KB/s (40x) and has a 2048 KB cache.
std::vector<uint8_t> TypicalPage() {
  return {0x2A, 0x12, 0x0B, 0x01, 0x51, 0x03, 0x29, 0x00, 0x1B, 0x90,
          0x00, 0xFF, 0x08, 0x00, 0x06, 0xE4, 0x00, 0x00, 0x00, 0x00};
}

TEST(CapabilitiesPageTest, ReadsFlagsDoorSpeedAndCache) {
  const auto data = ModeSense(TypicalPage());
  const auto caps = ParseCapabilitiesPage(data.data(), data.size());
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->rwflags,
            DWORD{BASS_CD_RWFLAG_READCDR | BASS_CD_RWFLAG_READCDRW | BASS_CD_RWFLAG_READDVD |
                  BASS_CD_RWFLAG_READM2F1 | BASS_CD_RWFLAG_READMULTI | BASS_CD_RWFLAG_READCDDA |
                  BASS_CD_RWFLAG_READCDDASA});
  EXPECT_TRUE(caps->canLock);
  EXPECT_TRUE(caps->canEject);
  EXPECT_EQ(caps->maxSpeed, 7056u);
  EXPECT_EQ(caps->cacheKb, 2048u);
}

TEST(CapabilitiesPageTest, SkipsBlockDescriptorsAndIgnoresUndefinedBits) {
  std::vector<uint8_t> page = TypicalPage();
  page[0] = 0xAA;  // the parameters-savable bit above the page code
  page[2] = 0xFF;  // bits 6 and 7 mean nothing
  page[4] = 0x8F;  // audio play, composite, digital ports: not read flags
  page[5] = 0xFC;  // R-W, C2, ISRC, UPC, bar code: not read flags
  page[6] = 0x00;
  const auto data = ModeSense(page, 8);
  const auto caps = ParseCapabilitiesPage(data.data(), data.size());
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->rwflags, 0x3Fu);
  EXPECT_FALSE(caps->canLock);
  EXPECT_FALSE(caps->canEject);
  EXPECT_EQ(caps->maxSpeed, 7056u);
}

TEST(CapabilitiesPageTest, FallsBackToTheCurrentSpeedWhenTheMaximumIsZero) {
  std::vector<uint8_t> page = TypicalPage();
  page[8] = page[9] = 0;
  const auto data = ModeSense(page);
  const auto caps = ParseCapabilitiesPage(data.data(), data.size());
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->maxSpeed, 1764u);
}

TEST(CapabilitiesPageTest, ShortPagesGiveOnlyWhatTheyHold) {
  // A page of 8 bytes: flags and door, no speed or cache.
  std::vector<uint8_t> page = TypicalPage();
  page.resize(8);
  page[1] = 6;
  const auto data = ModeSense(page);
  const auto caps = ParseCapabilitiesPage(data.data(), data.size());
  ASSERT_TRUE(caps);
  EXPECT_TRUE(caps->rwflags & BASS_CD_RWFLAG_READCDDA);
  EXPECT_EQ(caps->maxSpeed, 0u);
  EXPECT_EQ(caps->cacheKb, 0u);
}

TEST(CapabilitiesPageTest, RefusesAnswersThatHoldNoCapabilitiesPage) {
  std::vector<uint8_t> otherPage = TypicalPage();
  otherPage[0] = 0x0E;
  const std::vector<std::vector<uint8_t>> answers = {
      {},
      {0, 6, 0, 0, 0, 0, 0, 0},
      ModeSense(otherPage),
      // Block descriptors said to run past the end.
      [] {
        auto d = ModeSense(TypicalPage());
        d[7] = 250;
        return d;
      }(),
      // A mode data length that ends before the page.
      [] {
        auto d = ModeSense(TypicalPage());
        d[1] = 8;
        return d;
      }(),
  };
  for (size_t i = 0; i < answers.size(); ++i)
    EXPECT_FALSE(ParseCapabilitiesPage(answers[i].data(), answers[i].size())) << i;
}

TEST(CdioCapabilitiesTest, MapOntoReadFlags) {
  // libcdio puts its error and unknown bits in another enumeration than the read bits.
  constexpr uint32_t kError = CDIO_DRIVE_CAP_ERROR;
  constexpr uint32_t kUnknown = CDIO_DRIVE_CAP_UNKNOWN;
  struct Case {
    cdio_drive_read_cap_t read;
    cdio_drive_misc_cap_t misc;
    DWORD flags;
  } const cases[] = {
      {CDIO_DRIVE_CAP_READ_CD_R, 0, BASS_CD_RWFLAG_READCDR},
      {CDIO_DRIVE_CAP_READ_CD_RW, 0, BASS_CD_RWFLAG_READCDRW},
      {CDIO_DRIVE_CAP_READ_DVD_ROM, 0, BASS_CD_RWFLAG_READDVD},
      {CDIO_DRIVE_CAP_READ_DVD_R, 0, BASS_CD_RWFLAG_READDVDR},
      {CDIO_DRIVE_CAP_READ_DVD_RAM, 0, BASS_CD_RWFLAG_READDVDRAM},
      {CDIO_DRIVE_CAP_READ_MODE2_FORM1, 0, BASS_CD_RWFLAG_READM2F1},
      {CDIO_DRIVE_CAP_READ_MODE2_FORM2, 0, BASS_CD_RWFLAG_READM2F2},
      {CDIO_DRIVE_CAP_READ_CD_DA, 0, BASS_CD_RWFLAG_READCDDA},
      {0, CDIO_DRIVE_CAP_MISC_MULTI_SESSION, BASS_CD_RWFLAG_READMULTI},
      {CDIO_DRIVE_CAP_READ_AUDIO | CDIO_DRIVE_CAP_READ_MCN | CDIO_DRIVE_CAP_READ_ISRC,
       CDIO_DRIVE_CAP_MISC_EJECT | CDIO_DRIVE_CAP_MISC_LOCK, 0},
      {kUnknown | CDIO_DRIVE_CAP_READ_CD_R, 0, 0},
      {kError | CDIO_DRIVE_CAP_READ_CD_R, 0, 0},
      {CDIO_DRIVE_CAP_READ_CD_R, CDIO_DRIVE_CAP_ERROR | CDIO_DRIVE_CAP_MISC_MULTI_SESSION,
       BASS_CD_RWFLAG_READCDR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RwFlagsFromCdio(c.read, c.misc), c.flags) << c.read << " " << c.misc;
}

}  // namespace
}  // namespace qm::engine
