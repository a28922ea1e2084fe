// The drive-offset list: its records as the database lays them out, written here byte by byte;
// a list fetched once from the test's server and then read from the cache; and the offset a rip
// takes from a saved value, the list, or neither.
#include "driveoffsets.h"

#include <gtest/gtest.h>

#include <QFile>

#include "arfetch.h"
#include "arserver.h"
#include "discfixture.h"

namespace {

using qm::test::ArServer;
using qm::verify::DriveOffsetList;
using qm::verify::OffsetSource;

// Lays out one record: the offset as a signed 16-bit number in bytes 0 and 1, low byte first, the
// name from byte 2, and the submissions in byte 35. The name is cut at 32 bytes, so it ends by
// byte 33, and the zero fill leaves the rest of a shorter name as NULs.
QByteArray Record(int offset, const QByteArray& name, uint8_t submissions = 12) {
  QByteArray out(qm::verify::kDriveOffsetRecordBytes, '\0');
  // Casting through int16_t keeps the sign in two's complement: -472 becomes 0xFE28, stored as 28
  // FE.
  out[0] = char(uint16_t(int16_t(offset)) & 0xFF);
  out[1] = char(uint16_t(int16_t(offset)) >> 8);
  for (int i = 0; i < name.size() && i < 32; ++i) out[2 + i] = name[i];
  out[35] = char(submissions);
  out[36] = char(100);  // bytes the program does not read
  return out;
}

// The names are spelt as vendor, dash, model, with runs of blanks in two of them and no vendor at
// all before "- CDRW4012". The lookup cases below ask for the same drives without the dashes and
// with single blanks.
QByteArray List() {
  return Record(30, "PLEXTOR - DVDR   PX-716A") + Record(-472, "- CDRW4012") +
         Record(667, "HL-DT-ST - BD-RE  WH16NS40") + Record(6, "ASUS - DRW-24D5MT");
}

// One question to the list; an offset of nullopt means that the model must not be found.
struct LookupCase {
  const char* name;
  const char* model;  // as the drive describes itself
  std::optional<int> offset;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

class DriveListLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DriveListLookup, KnownModelsAreFoundHoweverTheirBlanksFall) {
  const DriveOffsetList list = qm::verify::ParseDriveOffsets(List());
  ASSERT_TRUE(list.ok) << list.error.toStdString();
  EXPECT_EQ(qm::verify::FindDriveOffset(list, GetParam().model), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(
    Models, DriveListLookup,
    ::testing::Values(LookupCase{"known", "PLEXTOR DVDR PX-716A", 30},
                      LookupCase{"known_in_lower_case", "hl-dt-st bd-re wh16ns40", 667},
                      LookupCase{"without_vendor", "CDRW4012", -472},
                      LookupCase{"last_record", "ASUS DRW-24D5MT", 6},
                      LookupCase{"unknown", "PLEXTOR DVDR PX-712A", std::nullopt},
                      LookupCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The three bad lists are no bytes at all, a last record five bytes short, and one byte too many.
// The short list still starts with three whole records, yet its offsets must be empty: no part of
// a damaged list is used.
TEST(DriveList, AnEmptyOrCutShortListIsRejectedWhole) {
  for (const QByteArray& bad : {QByteArray(), List().chopped(5), List() + "x"}) {
    const DriveOffsetList list = qm::verify::ParseDriveOffsets(bad);
    EXPECT_FALSE(list.ok) << bad.size();
    EXPECT_TRUE(list.offsets.isEmpty());
    EXPECT_FALSE(list.error.isEmpty());
  }
}

class DriveListService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables must be set before the first lookup, so that requests go to the local server
    // and the cache lies in this test's own folder.
    qputenv(qm::verify::kArBaseUrlVariable, m_server.BaseUrl().toUtf8());
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_dir.File("cache")));
  }
  // Runs before the members are destroyed, so the variables no longer point at the server and
  // folder when those go away.
  void TearDown() override {
    qunsetenv(qm::verify::kArBaseUrlVariable);
    qunsetenv("XDG_CACHE_HOME");
  }
  qm::test::TempDir m_dir;
  ArServer m_server;
};

TEST_F(DriveListService, TheListIsFetchedOnceAndThenReadFromTheCache) {
  m_server.Answer("/db/DriveOffsets.bin", {200, List()});
  const auto first = qm::verify::ChooseReadOffset("PLEXTOR DVDR PX-716A", std::nullopt, true);
  EXPECT_EQ(first.source, OffsetSource::DriveList);
  EXPECT_EQ(first.offset, 30);
  EXPECT_EQ(first.note, "Read offset: +30 samples from the AccurateRip drive list");
  EXPECT_TRUE(first.warning.isEmpty());
  EXPECT_TRUE(QFile::exists(qm::verify::DriveOffsetsCachePath()));

  // Offline now: the cached list still answers, and nothing more is asked.
  const auto second = qm::verify::ChooseReadOffset("CDRW4012", std::nullopt, false);
  EXPECT_EQ(second.source, OffsetSource::DriveList);
  EXPECT_EQ(second.offset, -472);
  // Still the one request from the first call, which shows that the second answer came from the
  // cached file.
  EXPECT_EQ(m_server.Requests().size(), 1);

  // A saved offset wins over the list.
  const auto saved = qm::verify::ChooseReadOffset("PLEXTOR DVDR PX-716A", 12, true);
  EXPECT_EQ(saved.source, OffsetSource::Saved);
  EXPECT_EQ(saved.offset, 12);
}

TEST_F(DriveListService, AnUnknownDriveReadsAtZeroWithAWarningNamingOffsetFind) {
  struct Case {
    const char* name;
    qm::test::HttpAnswer served;
    bool online;
    const char* why;  // in the warning
  } cases[] = {
      {"not_listed", {200, List()}, true, "not in the AccurateRip drive list: it reads at 0"},
      {"cut_short", {200, List().chopped(1)}, true, "cut short"},
      {"no_list", {404, "no"}, true, "the server has no drive list"},
      {"offline", {200, List()}, false, "online lookups are off"},
  };
  for (const Case& c : cases) {
    // Without this, the list cached by an earlier case would answer the later ones.
    QFile::remove(qm::verify::DriveOffsetsCachePath());
    m_server.Answer("/db/DriveOffsets.bin", c.served);
    // The server's request count runs on through the loop, so each case compares against the count
    // just before its own lookup.
    const int asked = m_server.Requests().size();
    const auto choice = qm::verify::ChooseReadOffset("NOBODY DRIVE-1", std::nullopt, c.online);
    EXPECT_EQ(choice.source, OffsetSource::Unknown) << c.name;
    EXPECT_EQ(choice.offset, 0) << c.name;
    EXPECT_TRUE(choice.warning.contains("quillmere-rip offset find")) << c.name;
    EXPECT_TRUE(choice.warning.contains(c.why)) << c.name << ": " << choice.warning.toStdString();
    // A refused or damaged answer costs one request as well: it is not asked for again within the
    // call.
    EXPECT_EQ(m_server.Requests().size(), asked + (c.online ? 1 : 0)) << c.name;
    // Only a whole list is cached.
    EXPECT_EQ(QFile::exists(qm::verify::DriveOffsetsCachePath()),
              c.served.body == List() && c.online)
        << c.name;
  }
}

}  // namespace
