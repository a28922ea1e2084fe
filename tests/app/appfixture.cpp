/*
 * Implements the recording side of the window tests: fake operations and engine callbacks append
 * to one log owned by the fixture. The constructor fills the options but builds no window, so a
 * test can first change outcomes, drives or engine answers. The callbacks point back into the
 * fixture, so the window must be destroyed before it.
 */
#include "appfixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "moviehost.h"

namespace qm::test {

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button) {
  const QPointF local(target->width() / 2.0, target->height() / 2.0);
  // Qt reports the buttons still down after the event, so a release carries none.
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void SendKey(QWidget* target, QEvent::Type type, int key) {
  QKeyEvent event(type, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

bool FakeParts::Run(const std::string& name, QString* error) {
  // Logged before the outcome is looked up, so a call that fails or throws still appears.
  m_log.push_back(name);
  const auto it = m_outcomes.find(name);
  const Outcome outcome = it == m_outcomes.end() ? Outcome::Ok : it->second;
  if (outcome == Outcome::Throw) throw std::runtime_error(name + " threw");
  // Operations that return void pass no error pointer and drop the result, so for them Fail acts
  // just like Ok.
  if (outcome == Outcome::Fail) {
    if (error) *error = QString::fromStdString(name + " failed");
    return false;
  }
  return true;
}

AppTest::AppTest() : m_previousCurrentDir(QDir::currentPath()) {
  options.dataFolder = QStringLiteral(QM_SKIN_DIR);
  options.programFolder = QString::fromStdString(programDir.path());
  options.parts = [this](MainControls&, MainState& state, IMovie&) {
    // The drive count is copied when the parts are made, while log and outcomes are shared by
    // reference and may change later.
    return std::make_unique<FakeParts>(log, outcomes, state, drives);
  };
  options.engine.Init = [this](int device, DWORD freq, DWORD flags, void* win, const void* cls) {
    log.push_back("BASS_Init(" + std::to_string(device) + "," + std::to_string(freq) + "," +
                  std::to_string(flags) + "," + (win ? "win" : "null") + "," +
                  (cls ? "cls" : "null") + ")");
    return engineInitOk ? TRUE : FALSE;
  };
  options.engine.ErrorGetCode = [this] {
    log.push_back("BASS_ErrorGetCode");
    return engineError;
  };
  options.engine.GetVolume = [this] {
    log.push_back("BASS_GetVolume");
    return engineVolume;
  };
  options.engine.CdDoor = [this](DWORD drive, DWORD action) {
    log.push_back("BASS_CD_Door(" + std::to_string(drive) + "," + std::to_string(action) + ")");
    return TRUE;
  };
  options.engine.Stop = [this] {
    log.push_back("BASS_Stop");
    return TRUE;
  };
  options.engine.Free = [this] {
    log.push_back("BASS_Free");
    return TRUE;
  };
  options.startSystemMove = [this](QWindow*) {
    log.push_back("startSystemMove");
    return true;
  };
  options.startSystemResize = [this](QWindow*) {
    log.push_back("startSystemResize");
    return true;
  };
}

AppTest::~AppTest() {
  // Members die in reverse order of declaration, so without this reset m_scopedDialogs would be
  // gone before the window.
  window.reset();
  // The current directory belongs to the whole process and would otherwise carry over into the
  // next test.
  QDir::setCurrent(m_previousCurrentDir);
}

frmMain& AppTest::MakeWindow() {
  window = std::make_unique<frmMain>(options);
  return *window;
}

bool AppTest::CreateWindow() {
  return MakeWindow().Create();
}

std::vector<QString> AppTest::BoxTexts() const {
  std::vector<QString> texts;
  for (const auto& box : dialogs.boxes) texts.push_back(box.text);
  return texts;
}

Log AppTest::LogFrom(const std::string& from) const {
  const auto it = std::find(log.begin(), log.end(), from);
  return Log(it, log.end());
}

}  // namespace qm::test
