// quillmere-rip's command line parsed into what each command is asked to do.
#include "commandline.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::cli {
namespace {

// Parses "quillmere-rip <args>"; the status of a parse that ends the program, else empty.
std::optional<int> ParseArgs(CommandLine& line, std::vector<std::string> args) {
  // Parse expects the program's name first, as main gets it. args is a copy, so the caller's list
  // stays as it was.
  args.insert(args.begin(), "quillmere-rip");
  std::vector<char*> argv;
  // The loop must go by reference: argv points into the strings of args, and pointers into loop
  // copies would dangle.
  for (std::string& a : args) argv.push_back(a.data());
  return line.Parse(int(argv.size()), argv.data());
}

// Mixes short and long options with text, number and flag values, so that one parse shows each
// landing in its own field.
TEST(CommandLine, RipOptionsGivenAndLeftToTheSettings) {
  CommandLine line;
  ASSERT_EQ(ParseArgs(line, {"rip", "-d", "album.cue", "-t", "1,3", "-f", "FLAC", "--flac-level",
                             "3", "--name", "{nn} {title}", "--vbr", "-j", "2", "--json"}),
            std::nullopt);
  EXPECT_EQ(line.Chosen(), Command::Rip);
  const RipOptions rip = line.Rip();
  EXPECT_EQ(rip.drive, "album.cue");
  EXPECT_EQ(rip.tracks, "1,3");
  // Given as FLAC and read back in lower case: the format's name is matched whatever its case.
  EXPECT_EQ(rip.format, "flac");
  EXPECT_EQ(rip.flacLevel, 3);
  EXPECT_EQ(rip.fileNames, "{nn} {title}");
  EXPECT_EQ(rip.vbr, true);
  EXPECT_EQ(rip.jobs, 2);
  EXPECT_TRUE(rip.json);
  // What was not given stays with the saved settings.
  EXPECT_EQ(rip.kbps, std::nullopt);
  // An empty optional, unlike 0, can't be mistaken for an offset the user asked for.
  EXPECT_EQ(rip.offset, std::nullopt);
  EXPECT_TRUE(rip.folder.isEmpty());
}

// Text options show "not given" as an empty string, numbers and switches as an empty optional.
// Tracks and jobs have defaults of their own instead.
TEST(CommandLine, NothingGivenLeavesEveryChoiceToTheSettings) {
  CommandLine line;
  ASSERT_EQ(ParseArgs(line, {"rip"}), std::nullopt);
  const RipOptions rip = line.Rip();
  EXPECT_EQ(rip.tracks, "all");
  EXPECT_TRUE(rip.format.isEmpty());
  // Three states: true, false, or empty when neither switch was given, so a saved choice isn't
  // overridden by a plain false.
  EXPECT_EQ(rip.vbr, std::nullopt);
  EXPECT_EQ(rip.flacLevel, std::nullopt);
  // Only the lower bound is checked, so the test doesn't depend on which default is chosen.
  EXPECT_GE(rip.jobs, 1);
}

// Lookup takes the saved setting as its argument. Both must agree: a setting of false wins even
// with --release given, and --no-lookup wins over a setting of true.
TEST(CommandLine, InfoLookupFollowsTheFlagAndTheSetting) {
  CommandLine line;
  ASSERT_EQ(ParseArgs(line, {"info", "-d", "0", "--json", "--release", "2"}), std::nullopt);
  EXPECT_EQ(line.Chosen(), Command::Info);
  EXPECT_EQ(line.Values().infoDrive, "0");
  EXPECT_TRUE(line.Values().infoJson);
  EXPECT_TRUE(line.Lookup(true).enabled);
  EXPECT_EQ(line.Lookup(true).release, 2);
  EXPECT_FALSE(line.Lookup(false).enabled);

  CommandLine off;
  ASSERT_EQ(ParseArgs(off, {"info", "--no-lookup"}), std::nullopt);
  EXPECT_FALSE(off.Lookup(true).enabled);
}

struct EndCase {
  const char* name;
  std::vector<std::string> args;
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase;
// a failure then shows the case's name.
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineEnds : public ::testing::TestWithParam<EndCase> {};

// Compares an optional with a plain int, so a parse that would let the program go on (an empty
// optional) fails too, even where 0 is expected.
TEST_P(CommandLineEnds, WithTheirStatus) {
  CommandLine line;
  EXPECT_EQ(ParseArgs(line, GetParam().args), GetParam().status);
}

// Status 0 is for output the user asked for, 2 for a usage error. Numbers sit just outside their
// range, such as 9 where FLAC levels end at 8.
INSTANTIATE_TEST_SUITE_P(Args, CommandLineEnds,
                         ::testing::Values(EndCase{"no_command", {}, 2},
                                           EndCase{"version", {"--version"}, 0},
                                           EndCase{"help", {"rip", "--help"}, 0},
                                           EndCase{"vbr_and_cbr", {"rip", "--vbr", "--cbr"}, 2},
                                           EndCase{"unknown_format", {"rip", "-f", "aiff"}, 2},
                                           EndCase{"flac_level_9", {"rip", "--flac-level", "9"}, 2},
                                           EndCase{"no_jobs", {"rip", "-j", "0"}, 2},
                                           EndCase{"release_zero", {"info", "--release", "0"}, 2},
                                           EndCase{"empty_output", {"rip", "-o", ""}, 2},
                                           EndCase{"two_commands", {"info", "rip"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::cli
