// A real main window with the program's own subsystems over a generated 3-track disc image: its
// own settings and state folders, the silent audio output, and every message box recorded.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogservice.h"
#include "discfixture.h"
#include "frmmain.h"
#include "recordingdialogs.h"

namespace qm::test {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  QByteArray m_old;
  bool m_had;
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  // Makes and creates a window over the disc; the previous window, if any, is closed first.
  // chooseImage: on a machine with drives of its own, the image is then chosen in the chooser.
  frmMain& OpenWindow(bool chooseImage = true);
  // Closes the window as the user would: its shut-down sequence runs.
  void CloseWindow();
  // The skin movie raising a command.
  void Command(const char* command);
  // Runs the 50 ms poller `ticks` times.
  void Tick(int ticks);
  // Handles events and ticks the poller until `done` holds; false when it never did.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 8000);
  // A movie variable by its own name ("PlayState").
  QString Variable(const char* name) const;
  // A property of a named item of the skin.
  QVariant SkinProperty(const char* item, const char* property) const;

  std::vector<QString> BoxTexts() const;
  // The track list's first-column texts, top to bottom.
  std::vector<QString> RowTexts() const;
  // Row (0-based) whose line is selected, -1 when none.
  int SelectedRow() const;
  MainControls& C() { return window->Controls(); }
  // Saves the online lookup as switched off. Every window test starts so (the lookup's tests
  // switch it back on with their own server): no request leaves the machine, and none takes a
  // place in the lookup's queue of the lookup tests' requests.
  void StopOnlineLookup();

  static FixtureDisc Disc();

  TempDir dir;
  FixtureDisc disc = Disc();
  FixtureImage image;
  RecordingDialogService dialogs;
  std::unique_ptr<frmMain> window;
  // Times the window asked the program to end.
  int quitCalls = 0;

 private:
  ScopedEnv m_config;
  ScopedEnv m_state;
  std::unique_ptr<ScopedEnv> m_images;
  ScopedDialogService m_scopedDialogs{&dialogs};
  QString m_previousCurrentDir;
};

}  // namespace qm::test
