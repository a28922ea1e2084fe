// The database's XML answers, well-formed and hostile.
#include <gtest/gtest.h>

#include "ctdbparser.h"

namespace {

using qm::lookup::ParseCtdbAnswer;

// The second entry differs where parsing could slip: its parity address has no host, its parity
// head is empty, and its first track is a data track at sector 0.
const char kAnswer[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ctdb xmlns="http://db.cuetools.net/ns/mmd-1.0#" xmlns:ext="http://db.cuetools.net/ns/ext-1.0#">
  <entry confidence="12" crc32="a1b2c3d4" hasparity="http://p.example.org/abc" id="7" npar="8"
         parity="AAECAwQFBgcICQoLDA0ODw==" stride="5880" toc="0:11413:25024:45713:55220"
         trackcrcs="01 02 03 04"/>
  <entry confidence="1" crc32="0000beef" hasparity="/parity/8" id="8" npar="8" parity=""
         stride="5880" toc="-0:100:11513:55320"/>
  <musicbrainz><release artist="Someone" album="&lt;Something&gt;"/></musicbrainz>
</ctdb>)";

TEST(CtdbAnswer, GivesEachEntry) {
  QString error;
  const auto entries = ParseCtdbAnswer(kAnswer, &error);
  ASSERT_TRUE(entries.has_value()) << error.toStdString();
  ASSERT_EQ(entries->size(), 2);
  const qm::lookup::CtdbEntry& e = (*entries)[0];
  EXPECT_EQ(e.crc, 0xa1b2c3d4u);
  EXPECT_EQ(e.confidence, 12);
  EXPECT_EQ(e.npar, 8);
  EXPECT_EQ(e.stride, 5880);
  EXPECT_EQ(e.id, QStringLiteral("7"));
  EXPECT_EQ(e.parityUrl, QStringLiteral("http://p.example.org/abc"));
  // The attribute's 24 base64 characters end in two of padding, which gives 16 bytes.
  EXPECT_EQ(e.parityHead.size(), 16);
  // Five numbers make four tracks, because the last one is the lead-out.
  ASSERT_EQ(e.toc.tracks.size(), 4);
  EXPECT_EQ(e.toc.tracks[3].lba, 45713);
  EXPECT_EQ(e.toc.leadOutLba, 55220);
  // The sign has to be read from the text "-0": as a number it is just 0, and the data flag would
  // be lost.
  EXPECT_TRUE((*entries)[1].toc.tracks[0].data);
  EXPECT_EQ((*entries)[1].parityUrl, QStringLiteral("/parity/8"));
}

// An unknown disc is an empty list and not an error, so callers can tell it from a refused answer.
TEST(CtdbAnswer, WithoutEntriesIsEmpty) {
  QString error;
  const auto entries = ParseCtdbAnswer("<ctdb><musicbrainz/></ctdb>", &error);
  ASSERT_TRUE(entries.has_value()) << error.toStdString();
  EXPECT_TRUE(entries->isEmpty());
}

QByteArray WithEntry(const char* attributes) {
  return QByteArray("<ctdb><entry ") + attributes + "/></ctdb>";
}

// The least an entry needs to be accepted. Most cases below change, drop or add one attribute of
// it, so that the refusal comes from that alone.
constexpr char kGood[] = R"(confidence="1" crc32="0000beef" npar="8" stride="5880" toc="0:100")";

struct HostileCase {
  const char* name;
  QByteArray answer;
  const char* reason;  // a part of the refusal
};

// Prints the name only; one of the answers is over a megabyte.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileAnswer : public ::testing::TestWithParam<HostileCase> {};

// Nothing of a bad answer is kept: one bad entry refuses the whole. The reason is checked too, so
// a case can't pass by being refused for something else.
TEST_P(HostileAnswer, IsRefusedWithAReason) {
  QString error;
  EXPECT_FALSE(ParseCtdbAnswer(GetParam().answer, &error).has_value());
  EXPECT_NE(error.indexOf(QLatin1String(GetParam().reason)), -1) << error.toStdString();
}

QByteArray ManyEntries() {
  QByteArray xml = "<ctdb>";
  // The loop runs up to and including the limit, which makes one entry too many.
  for (int i = 0; i <= qm::lookup::kMaxCtdbEntries; ++i)
    xml += QByteArray("<entry ") + kGood + "/>";
  return xml + "</ctdb>";
}

// Both document types are refused as such, so no entity is expanded and no file is opened. A
// lead-out at 100 lies before the track at 500, and 99999999999 doesn't fit in 32 bits. The
// address "//evil.example/x" begins with a slash like the accepted "/parity/8", but a URL that
// starts with two slashes names another host. The oversized answer is one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostileAnswer,
    ::testing::Values(
        HostileCase{"html", "<html><body>Not Found</body></html>", "not the database's XML"},
        HostileCase{"not_xml", "Not Found", "not"},
        HostileCase{"cut_short", "<ctdb><entry crc32=\"0000", "not well-formed"},
        HostileCase{"entities",
                    "<!DOCTYPE ctdb [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                    "<ctdb><entry id=\"&b;\"/></ctdb>",
                    "document type"},
        HostileCase{"external_entity", "<!DOCTYPE ctdb SYSTEM \"file:///etc/passwd\"><ctdb/>",
                    "document type"},
        HostileCase{
            "crc_not_hex",
            WithEntry(R"(confidence="1" crc32="zz00beef" npar="8" stride="5880" toc="0:100")"),
            "CRC"},
        HostileCase{"crc_short",
                    WithEntry(R"(confidence="1" crc32="beef" npar="8" stride="5880" toc="0:100")"),
                    "CRC"},
        HostileCase{
            "confidence_negative",
            WithEntry(R"(confidence="-3" crc32="0000beef" npar="8" stride="5880" toc="0:100")"),
            "confidence"},
        HostileCase{
            "confidence_huge",
            WithEntry(
                R"(confidence="99999999999" crc32="0000beef" npar="8" stride="5880" toc="0:100")"),
            "confidence"},
        HostileCase{"npar_missing",
                    WithEntry(R"(confidence="1" crc32="0000beef" stride="5880" toc="0:100")"),
                    "parity size"},
        HostileCase{
            "toc_backwards",
            WithEntry(R"(confidence="1" crc32="0000beef" npar="8" stride="5880" toc="500:100")"),
            "table of contents"},
        HostileCase{
            "parity_elsewhere",
            WithEntry(
                R"(confidence="1" crc32="0000beef" npar="8" stride="5880" toc="0:100" hasparity="file:///etc/passwd")"),
            "http"},
        HostileCase{
            "parity_other_host",
            WithEntry(
                R"(confidence="1" crc32="0000beef" npar="8" stride="5880" toc="0:100" hasparity="//evil.example/x")"),
            "http"},
        HostileCase{
            "parity_not_base64",
            WithEntry(
                R"(confidence="1" crc32="0000beef" npar="8" stride="5880" toc="0:100" parity="!!!")"),
            "base64"},
        HostileCase{"too_many_entries", ManyEntries(), "more than 100 entries"},
        HostileCase{"too_large", QByteArray(qm::lookup::kMaxCtdbAnswerBytes + 1, ' '), "1 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
