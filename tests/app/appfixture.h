// A main window wired to recording fakes: the subsystems' operations and the engine calls it
// makes go into one log, in order, and every message box is recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogservice.h"
#include "discfixture.h"
#include "frmmain.h"
#include "recordingdialogs.h"

namespace qm::test {

using Log = std::vector<std::string>;

// What a fake operation does when called: succeed, return false with a description, or throw.
enum class Outcome { Ok, Fail, Throw };

class FakeParts : public WindowParts {
 public:
  FakeParts(Log& log, std::map<std::string, Outcome>& outcomes, MainState& state, int drives)
      : m_log(log), m_outcomes(outcomes), m_state(state), m_drives(drives) {}
  bool LoadFileFormat(QString* e) override { return Run("LoadFileFormat", e); }
  // As the drive chooser does, records the highest drive index found.
  bool EnumerateDrives(QString* e) override {
    if (!Run("EnumerateDrives", e)) return false;
    m_state.LastDriveIndex = m_drives - 1;
    return true;
  }
  void LoadWMAEncoderRates() override { Run("LoadWMAEncoderRates", nullptr); }
  bool LoadSettings(QString* e) override { return Run("LoadSettings", e); }
  bool SaveSettings(QString* e) override { return Run("SaveSettings", e); }
  void ToggleDoorLock() override { Run("ToggleDoorLock", nullptr); }
  void ToggleDoor() override { Run("ToggleDoor", nullptr); }
  void ExtractCommand() override { Run("ExtractCommand", nullptr); }
  void Play() override { Run("Play", nullptr); }
  void Stop() override { Run("Stop", nullptr); }
  void Pause() override { Run("Pause", nullptr); }
  void Next() override { Run("Next", nullptr); }
  void Previous() override { Run("Previous", nullptr); }
  void Begin() override { Run("Begin", nullptr); }
  void End() override { Run("End", nullptr); }
  void Shutdown() override { Run("Shutdown", nullptr); }

 private:
  bool Run(const std::string& name, QString* error);
  Log& m_log;
  std::map<std::string, Outcome>& m_outcomes;
  MainState& m_state;
  int m_drives;
};

// Counts the events that reach a widget past every filter installed after it.
class EventWatch : public QObject {
 public:
  explicit EventWatch(QObject* target) { target->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    seen.push_back(event->type());
    return false;
  }
  int Count(QEvent::Type type) const { return int(std::count(seen.begin(), seen.end(), type)); }
  std::vector<QEvent::Type> seen;
};

// Sends a mouse event of the button to the middle of the widget.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button);
void SendKey(QWidget* target, QEvent::Type type, int key);

class AppTest : public ::testing::Test {
 protected:
  AppTest();
  ~AppTest() override;

  // Makes the window with the options as the test has set them.
  frmMain& MakeWindow();
  // Makes and creates the window; returns what Create() returned.
  bool CreateWindow();
  // Texts of the recorded boxes.
  std::vector<QString> BoxTexts() const;
  // The log entries from the first one named `from` on (empty when it never came).
  Log LogFrom(const std::string& from) const;

  Log log;
  std::map<std::string, Outcome> outcomes;  // by operation name; missing means Ok
  FrmMainOptions options;
  int engineError = 0;  // BASS_ErrorGetCode's answer
  bool engineInitOk = true;
  int engineVolume = 40;  // BASS_GetVolume's answer
  int drives = 0;         // drives that EnumerateDrives finds
  RecordingDialogService dialogs;
  TempDir programDir;
  std::unique_ptr<frmMain> window;

 private:
  ScopedDialogService m_scopedDialogs{&dialogs};
  QString m_previousCurrentDir;
};

}  // namespace qm::test
