// The window's command line: the drive to open with, --rip, --version and --help.
#include "launchoptions.h"

#include <gtest/gtest.h>

#include <QDir>

namespace qm {
namespace {

// Rows fill these fields by position, so their order matters. The flags default to false, and a
// row needs to spell them out only up to the last one it sets.
struct LaunchCase {
  const char* name;
  QStringList arguments;
  QString drive;
  bool rip = false;
  bool version = false;
  bool help = false;
  bool error = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LaunchCase. A failure then prints the row's name.
void PrintTo(const LaunchCase& c, std::ostream* os) {
  *os << c.name;
}

class LaunchArguments : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchArguments, AreRead) {
  const LaunchCase& c = GetParam();
  const LaunchOptions o = ParseLaunchArguments(c.arguments);
  EXPECT_EQ(o.drive, c.drive);
  EXPECT_EQ(o.rip, c.rip);
  EXPECT_EQ(o.showVersion, c.version);
  EXPECT_EQ(o.showHelp, c.help);
  // Only the presence of an error is compared, not its wording. The rows with an error also expect
  // an empty drive: two drives leave neither one chosen.
  EXPECT_EQ(!o.error.isEmpty(), c.error) << o.error.toStdString();
}

// A cdda URL may carry the device as its host (sr0) or as a full path (/dev/sr2). File URLs are
// percent-decoded, and relative paths are made absolute and cleaned. The word after -platform
// belongs to that option, so "offscreen" is not taken as a drive. Row names use underscores
// because GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchArguments,
    ::testing::Values(
        LaunchCase{"nothing", {}, {}}, LaunchCase{"version", {"--version"}, {}, false, true},
        LaunchCase{"help", {"-h"}, {}, false, false, true},
        LaunchCase{"device", {"/dev/sr0"}, "/dev/sr0"},
        LaunchCase{"rip_device", {"--rip", "/dev/sr1"}, "/dev/sr1", true},
        LaunchCase{"cdda_host", {"cdda://sr0"}, "/dev/sr0"},
        LaunchCase{"cdda_path", {"cdda:///dev/sr2"}, "/dev/sr2"},
        LaunchCase{"file_url", {"file:///tmp/My%20Album/disc.cue"}, "/tmp/My Album/disc.cue"},
        LaunchCase{"relative_image", {"discs/../a.cue"}, QDir::current().absoluteFilePath("a.cue")},
        LaunchCase{
            "qt_option_value_is_no_drive", {"-platform", "offscreen", "/dev/sr0"}, "/dev/sr0"},
        LaunchCase{"qt_switch", {"-reverse"}, {}},
        LaunchCase{"unknown_option", {"--frobnicate"}, {}, false, false, false, true},
        LaunchCase{"two_drives", {"/dev/sr0", "/dev/sr1"}, {}, false, false, false, true}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST(LaunchUsage, NamesEveryOption) {
  const QString usage = LaunchUsage();
  for (const char* option : {"--rip", "--version", "--help", "DRIVE"})
    EXPECT_TRUE(usage.contains(QLatin1String(option))) << option;
}

}  // namespace
}  // namespace qm
