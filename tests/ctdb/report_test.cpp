// The verdict's JSON, its log section and the lines of a repair.
#include <gtest/gtest.h>

#include "ctdbreport.h"

namespace {

using namespace qm::ctdb;

TEST(CtdbReport, JsonCarriesTheVerdict) {
  CtdbVerdict v;
  v.status = CtdbStatus::Repairable;
  v.entries = 2;
  v.differingSamples = 12;
  const QJsonObject json = VerdictJson(v);
  EXPECT_EQ(json["status"].toString(), QStringLiteral("repairable"));
  EXPECT_EQ(json["confidence"].toInt(), 0);
  EXPECT_EQ(json["entries"].toInt(), 2);
  EXPECT_EQ(json["differing_samples"].toInt(), 12);
}

TEST(CtdbReport, LogSectionGivesTheIdCrcResultAndOffset) {
  CtdbVerdict v;
  v.status = CtdbStatus::Accurate;
  v.confidence = 3;
  v.offset = -48;
  // The CRC is padded to eight hex digits, so 0xab12 reads 0000ab12.
  const QString section = LogSection(QStringLiteral("VukMWWItblELRM.CEFpXxw0FlME-"), 0xab12, v);
  EXPECT_EQ(section, QStringLiteral("CTDB\n"
                                    "  TOC id:          VukMWWItblELRM.CEFpXxw0FlME-\n"
                                    "  CRC:             0000ab12\n"
                                    "  Result:          CTDB: accurately ripped (confidence 3)\n"
                                    "  Pressing offset: -48 samples\n"));
  // The same verdict goes on with confidence 3 and offset -48 still set, yet neither shows: an
  // unverified disc gets its reason in the result line and no offset line. Without a CRC its line
  // is left out, not printed as zeros.
  v.status = CtdbStatus::NotVerified;
  v.reason = QStringLiteral("lookups are off");
  EXPECT_EQ(LogSection(QStringLiteral("x"), std::nullopt, v),
            QStringLiteral("CTDB\n  TOC id:          x\n"
                           "  Result:          CTDB: not verified: lookups are off\n"));
}

TEST(CtdbReport, RepairLinesNameEachChangedTrack) {
  RepairPlan plan;
  plan.repairable = true;
  // Track 2 starts at sample 44100: samples 44100 + 75 * 588 (0:01.00) and the one after, both
  // words of the first; nothing in tracks 1 and 3.
  const uint64_t s = 44100 + 75 * 588;
  // Fixes name words, two to a sample, so words 176400 to 176402 belong to samples 88200 and
  // 88201: three fixes count as 2 samples. They lie 44100 and 44101 samples into track 2, both in
  // the first frame of second 1, so both ends print 0:01.00.
  plan.fixes = {{2 * s, 1}, {2 * s + 1, 1}, {2 * (s + 1), 4}};
  const QStringList lines =
      RepairLines(plan, {{1, 0, 44100}, {2, 44100, 88200}, {3, 132300, 1000}});
  EXPECT_EQ(lines,
            QStringList{QStringLiteral("Track 2: 2 samples corrected (0:01.00 to 0:01.00)")});
}

}  // namespace
