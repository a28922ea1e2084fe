// HOME for the default folders: the password database's home when HOME is of no use.
#include "homefolder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "defaults.h"

namespace qm {
namespace {

// Each case puts HOME into one state, calls EnsureHomeFolder and expects HOME to hold either the
// case's own value or the home from the password database, with DefaultExtractPath below it. HOME
// belongs to the whole process, so the fixture saves it before each case and puts it back
// afterwards.
struct HomeCase {
  const char* name;
  std::optional<std::string> home;  // empty: unset
  bool kept;
  friend void PrintTo(const HomeCase& row, std::ostream* out) { *out << row.name; }
};

class HomeFolder : public ::testing::TestWithParam<HomeCase> {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("HOME")) m_old = old;
  }
  // An empty m_old means HOME was not set at all, which differs from set but empty, so it is unset
  // again.
  void TearDown() override {
    if (m_old)
      ::setenv("HOME", m_old->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  std::optional<std::string> m_old;
};

TEST_P(HomeFolder, IsTheUsersHomeWhenHomeIsOfNoUse) {
  const passwd* entry = ::getpwuid(::getuid());
  if (!entry) GTEST_SKIP() << "this user has no entry in the password database";
  // Copied at once, since getpwuid returns static storage that a later lookup may overwrite.
  const std::string own = entry->pw_dir;
  if (GetParam().home)
    ::setenv("HOME", GetParam().home->c_str(), 1);
  else
    ::unsetenv("HOME");
  QString why;
  ASSERT_TRUE(EnsureHomeFolder(&why)) << why.toStdString();
  // The case's value is read only when kept is true, so the unset case never dereferences its
  // empty optional.
  const std::string expected = GetParam().kept ? *GetParam().home : own;
  ASSERT_NE(std::getenv("HOME"), nullptr);
  EXPECT_EQ(std::string(std::getenv("HOME")), expected);
  const QString folder = DefaultExtractPath();
  EXPECT_TRUE(folder.startsWith(QString::fromStdString(expected) + '/')) << folder.toStdString();
  EXPECT_FALSE(folder.startsWith("//")) << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeFolder,
    ::testing::Values(HomeCase{"Unset", std::nullopt, false}, HomeCase{"Empty", "", false},
                      HomeCase{"Relative", "somewhere/else", false},
                      HomeCase{"AbsoluteIsKept", "/tmp/quillmere-home-test", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
