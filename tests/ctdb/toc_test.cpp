// The database's TOC id against its published example and the TOC text of its lookups.
#include <gtest/gtest.h>

#include "ctdbtoc.h"

namespace {

using qm::lookup::DiscToc;

DiscToc Toc(std::initializer_list<std::pair<int, bool>> tracks, int leadOut) {
  DiscToc toc;
  int number = 1;
  for (const auto& [lba, data] : tracks) toc.tracks.append({number++, lba, data});
  toc.leadOutLba = leadOut;
  return toc;
}

struct IdCase {
  const char* name;
  DiscToc toc;
  const char* id;
};

void PrintTo(const IdCase& c, std::ostream* os) {
  *os << c.name;
}

class TocId : public ::testing::TestWithParam<IdCase> {};

TEST_P(TocId, IsThePublishedOne) {
  QString error;
  EXPECT_EQ(qm::lookup::CtdbTocId(GetParam().toc, &error), QString::fromLatin1(GetParam().id))
      << error.toStdString();
}

// The published example: the disc of CDTOC "4+96+2D2B+6256+B327+D84A" (offsets with the lead-in).
INSTANTIATE_TEST_SUITE_P(
    Discs, TocId,
    ::testing::Values(
        IdCase{"published",
               Toc({{0, false}, {11413, false}, {25024, false}, {45713, false}}, 55220),
               "VukMWWItblELRM.CEFpXxw0FlME-"},
        // Only the offsets relative to the first track count.
        IdCase{"shifted", Toc({{33, false}, {11446, false}, {25057, false}, {45746, false}}, 55253),
               "VukMWWItblELRM.CEFpXxw0FlME-"},
        // A data track after the audio ends the audio 11400 sectors before it.
        IdCase{
            "enhanced",
            Toc({{0, false}, {11413, false}, {25024, false}, {45713, false}, {66620, true}}, 80000),
            "VukMWWItblELRM.CEFpXxw0FlME-"},
        IdCase{
            "data_first",
            Toc({{0, true}, {100, false}, {11513, false}, {25124, false}, {45813, false}}, 55320),
            "VukMWWItblELRM.CEFpXxw0FlME-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TocId, RefusesDiscsWithoutAudioOrOutOfOrder) {
  QString error;
  EXPECT_FALSE(qm::lookup::CtdbTocId(Toc({{0, true}}, 1000), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(qm::lookup::CtdbTocId(Toc({{0, false}, {0, false}}, 1000), &error).has_value());
  EXPECT_FALSE(qm::lookup::CtdbTocId(Toc({{0, false}}, 0), &error).has_value());
}

struct SpanCase {
  const char* name;
  DiscToc toc;
  int startLba;
  uint64_t samples;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioSpan : public ::testing::TestWithParam<SpanCase> {};

// The audio the CRC and the parity cover: from sector 0 (a hidden track before track 1 too) or
// from the first audio track after a data track, to the audio's end.
TEST_P(AudioSpan, CoversTheDiscsAudio) {
  const auto span = qm::lookup::CtdbAudioSpan(GetParam().toc, nullptr);
  ASSERT_TRUE(span.has_value());
  EXPECT_EQ(span->StartLba(GetParam().toc), GetParam().startLba);
  EXPECT_EQ(span->Samples(GetParam().toc), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, AudioSpan,
    ::testing::Values(SpanCase{"plain", Toc({{0, false}, {100, false}}, 300), 0, 300 * 588},
                      SpanCase{"hidden_track", Toc({{33, false}, {100, false}}, 300), 0, 300 * 588},
                      SpanCase{"data_first", Toc({{0, true}, {50, false}}, 300), 50, 250 * 588},
                      SpanCase{"enhanced", Toc({{0, false}, {20000, true}}, 30000), 0,
                               uint64_t(20000 - 11400) * 588}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TocText, MarksDataTracksAndRoundTrips) {
  const DiscToc toc = Toc({{0, false}, {11413, false}, {45713, true}}, 55220);
  EXPECT_EQ(qm::lookup::CtdbTocText(toc), QStringLiteral("0:11413:-45713:55220"));
  const std::optional<DiscToc> back = qm::lookup::ParseCtdbToc(qm::lookup::CtdbTocText(toc));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(qm::lookup::CtdbTocText(*back), qm::lookup::CtdbTocText(toc));
  EXPECT_TRUE(back->tracks[2].data);
}

TEST(TocText, RefusesWhatIsNoTableOfContents) {
  for (const char* text : {"", "0", "0:x:100", "0:100:50", "0:+5:100", "0: 5:100", "0:5:-100",
                           "0:5:99999999", "0::100"})
    EXPECT_FALSE(qm::lookup::ParseCtdbToc(QString::fromLatin1(text)).has_value()) << text;
  QString many = QStringLiteral("0");
  for (int i = 1; i <= 100; ++i) many += QStringLiteral(":%1").arg(i * 10);
  EXPECT_FALSE(qm::lookup::ParseCtdbToc(many).has_value());
}

}  // namespace
