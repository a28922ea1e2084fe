// The window's executable started the way a user might start it where it cannot run.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Starts the quillmere executable as a separate process without a usable display and checks that
// it ends by itself with status 1 and a single line on standard error. ProgramPath prefers the
// binary in QUILLMERE_TOOLS_DIR when there is one, and otherwise takes the path compiled in. Each
// parameter row gives the DISPLAY value for one run.
QString ProgramPath() {
  const QString dir = qEnvironmentVariable("QUILLMERE_TOOLS_DIR");
  if (!dir.isEmpty() && QFileInfo::exists(dir + "/quillmere")) return dir + "/quillmere";
  return QStringLiteral(QUILLMERE_PATH);
}

struct NoDisplayCase {
  const char* name;
  const char* display;  // DISPLAY, or null for none
  friend void PrintTo(const NoDisplayCase& row, std::ostream* out) { *out << row.name; }
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, EndsWithOneLineAndStatusOne) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited value such as "offscreen" would let Qt start without a display, and the program
  // would not stop.
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("DISPLAY");
  if (GetParam().display) env.insert("DISPLAY", GetParam().display);
  env.insert("QUILLMERE_AUDIO_OUTPUT", "null");
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(ProgramPath(), {});
  ASSERT_TRUE(p.waitForStarted()) << ProgramPath().toStdString();
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  // An abort inside Qt would count as CrashExit, so this tells a deliberate end from a crash.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(err.startsWith(QStringLiteral("quillmere needs a display: "))) << err.toStdString();
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.endsWith('\n'));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay,
                         ::testing::Values(NoDisplayCase{"NoneNamed", nullptr},
                                           NoDisplayCase{"NoServerThere", ":97"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
