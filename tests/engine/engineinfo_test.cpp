// quillmere-engine-info, the engine's own look at its drives: a refused image shows its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "drives_support.h"

namespace qm::test {
namespace {

// The tool's standard output and exit status, run on the given images.
struct ToolRun {
  std::string out;
  // Stays -1 when the pipe could not be opened. Otherwise it is the wait status from pclose, which
  // is 0 for a normal exit with code 0.
  int status = -1;
};

ToolRun RunEngineInfo(const std::vector<std::string>& images) {
  // popen hands the command to a shell, so single quotes keep a path with spaces in one piece.
  // Standard error is not redirected, and so is not part of out.
  std::string command = "'" QUILLMERE_ENGINE_INFO_PATH "'";
  for (const std::string& image : images) command += " '" + image + "'";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

TEST(EngineInfo, ARefusedImageShowsItsReasonAndAGoodOneNone) {
  // The tool inherits this process's environment, so the variable has to go before the tool is
  // started.
  unsetenv("QUILLMERE_DISC_IMAGES");
  TempDir dir;
  const FixtureImage good = WriteFixture(dir.path(), "good", AudioDisc({1}));
  const FixtureImage bad = WriteFixture(dir.path(), "bad", AudioDisc({1, 1}));
  std::string sheet = ReadText(bad.cuePath);
  // The text searched for is 17 characters long, newline included. Dropping the mode word leaves a
  // TRACK line that cannot be parsed, the fifth line of the sheet according to the message
  // expected below.
  sheet.replace(sheet.find("  TRACK 02 AUDIO\n"), 17, "  TRACK 02\n");
  WriteText(bad.cuePath, sheet);

  const ToolRun run = RunEngineInfo({good.cuePath, bad.cuePath});
  ASSERT_EQ(run.status, 0) << run.out;
  const size_t goodAt = run.out.find(good.cuePath + ": ");
  const size_t badAt = run.out.find(bad.cuePath + ": ");
  ASSERT_NE(goodAt, std::string::npos) << run.out;
  ASSERT_NE(badAt, std::string::npos) << run.out;
  // The order must hold before the next check, because badAt - goodAt is unsigned and is the
  // length of the good image's part of the output.
  ASSERT_LT(goodAt, badAt) << run.out;
  EXPECT_EQ(run.out.substr(goodAt, badAt - goodAt).find("refused:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  refused: " + bad.cuePath + ": line 5: syntax error\n", badAt),
            std::string::npos)
      << run.out;
}

// Track lengths as the track list shows them: seconds rounded to the nearest, then "mm:ss".
TEST(EngineInfo, TrackLengthsAreRoundedAsTheTrackListShowsThem) {
  unsetenv("QUILLMERE_DISC_IMAGES");
  TempDir dir;
  // At 75 sectors of 2352 bytes a second, 1.87 s gives 140 whole sectors, 329280 bytes or 1.867 s,
  // shown as 00:02. 1.4 s gives 105 sectors and rounds down to 00:01. 59.6 s gives 4470 sectors
  // and rounds up to 60, which must carry into the minutes as 01:00.
  FixtureDisc disc = AudioDisc({1.87, 1.4, 59.6});
  const FixtureImage image = WriteFixture(dir.path(), "lengths", disc);
  const ToolRun run = RunEngineInfo({image.cuePath});
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* shown :
       {"  track  1:     329280 bytes  00:02\n", "  track  2:     246960 bytes  00:01\n",
        "  track  3:   10513440 bytes  01:00\n"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;
}

}  // namespace
}  // namespace qm::test
