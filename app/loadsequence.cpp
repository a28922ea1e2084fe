// The window's load sequence: each numbered step is one unit of the start-up failure rule.
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "defaults.h"
#include "dialogservice.h"
#include "enginefailure.h"
#include "frmmain.h"
#include "modhook.h"
#include "moviehost.h"
#include "skinengine.h"
#include "startupstep.h"

namespace qm {
namespace {

// The order matters: FillWmaTagNames copies the names by position, so "Title" lands at index 0 and
// "WM/Year" at index 7.
const QString kWmaTagList =
    QStringLiteral("Title,Author,WM/AlbumTitle,Description,Rating,Copyright,WM/Genre,WM/Year");

bool Step(QWidget* owner, const StartupStep& step) {
  return RunStartupStep(kLoadFailurePrefix, owner, step);
}

}  // namespace

bool frmMain::RunLoadSequence() {
  // 1: there is no drive to change on this system.
  Step(this, [this](QString* error) {  // 2
    const QString folder =
        m_options.programFolder.isEmpty() ? ProgramFolder() : m_options.programFolder;
    if (QDir::setCurrent(folder)) return true;
    *error = QStringLiteral("Path not found: %1").arg(folder);
    return false;
  });
  Step(this, [this](QString* error) { return m_parts->LoadFileFormat(error); });   // 3
  Step(this, [this](QString* error) { return InitSkinLayout(error); });            // 4
  if (!InitialiseEngine()) return false;                                           // 5, 6
  Step(this, [this](QString* error) { return m_parts->EnumerateDrives(error); });  // 7
  Step(this, [this](QString*) {                                                    // 8
    m_parts->LoadWMAEncoderRates();
    return true;
  });
  Step(this, [this](QString*) {  // 9
    FillWmaTagNames();
    return true;
  });
  Step(this, [this](QString* error) { return SetVolumeFromEngine(error); });  // 10
  Step(this, [this](QString*) {                                               // 11
    HideSliderTips(m_controls.SliderBalance);
    HideSliderTips(m_controls.SliderPosition);
    HideSliderTips(m_controls.SliderVolume);
    return true;
  });
  Step(this, [this](QString* error) { return m_parts->LoadSettings(error); });  // 12
  Step(this, [this](QString*) {                                                 // 13
    m_menuHook.Start(this);
    return true;
  });
  // The window is loaded: the position poller runs from now on until the window closes.
  m_controls.tmrPlaybackPosition->start();
  return true;
}

// Steps 5 and 6. False when the engine's error code ends the program.
bool frmMain::InitialiseEngine() {
  // Stays false if Init throws, so a thrown failure is reported first and then still goes on to
  // the error code query below.
  bool initialised = false;
  const QString initFailure = CatchFailure(
      [&] { initialised = m_options.engine.Init(1, 44100, 0, nullptr, nullptr) != FALSE; });
  if (!initFailure.isEmpty()) ReportStartupFailure(kLoadFailurePrefix, this, initFailure);
  if (initialised) return true;

  int code = 0;
  const QString codeFailure = CatchFailure([&] { code = m_options.engine.ErrorGetCode(); });
  if (!codeFailure.isEmpty()) {
    ReportStartupFailure(kLoadFailurePrefix, this, codeFailure);
    // Without a code there is nothing to judge the failure by, so the load continues.
    return true;
  }
  const EngineFailure failure = DescribeEngineFailure(code);
  const QString shown = CatchFailure([&] {
    Dialogs().MessageBox(this, failure.message, kEngineFailureCaption, DlgIcon::Critical,
                         DlgButtons::Ok);
  });
  if (!shown.isEmpty()) ReportStartupFailure(kLoadFailurePrefix, this, shown);
  // The decision comes from the error code alone; a message box that fails to show is reported but
  // does not change it.
  return failure.goOn;
}

bool frmMain::InitSkinLayout(QString* error) {
  m_flash->move(0, 0);
  m_flash->raise();
  m_flash->resize(700, 603);
  resize(700, 603);
  // Only taller: the panels keep the design's places and widths, and the track list shows more
  // rows.
  setMinimumSize(700, 603);
  setMaximumWidth(700);
  if (!m_flash->LoadMovie(0, DataFolder() + QStringLiteral("/Main.qml"), error)) return false;
  // The panels' places are pixels (their sizes are twips).
  m_controls.frMain->move(180, 235);
  for (QGroupBox* panel :
       {m_controls.frCDInfo, m_controls.frFileFormat, m_controls.frGeneralOptions})
    panel->move(180, 180);
  // Behind the movie until a command brings one forward; hidden, they cost no drawing.
  for (QGroupBox* panel : {m_controls.frMain, m_controls.frCDInfo, m_controls.frFileFormat,
                           m_controls.frGeneralOptions})
    panel->hide();

  skin::SkinEngine* skin = m_skinEngine.get();
  if (!skin) {
    *error = QStringLiteral("Object variable not set: there is no skinning component");
    return false;
  }
  if (!skin->LoadSkinFile(DataFolder() + QStringLiteral("/Skin.qss"), error)) return false;
  if (!skin->SkinWindow(m_controls.frMain, 2, error)) return false;
  for (QGroupBox* panel :
       {m_controls.frCDInfo, m_controls.frGeneralOptions, m_controls.frFileFormat})
    if (!skin->SkinWindow(panel, 1, error)) return false;
  if (!skin->SkinListView(m_controls.lsTracks, 0, error)) return false;
  if (!skin->ApplySkin(error)) return false;
  m_controls.lsTracks->setFrameShape(QFrame::StyledPanel);
  m_controls.lsTracks->setFrameShadow(QFrame::Sunken);
  return true;
}

// Fills every slot of WmaTagNames whatever its size: slots beyond the eight names are emptied, and
// names beyond the last slot are dropped.
void frmMain::FillWmaTagNames() {
  const QStringList names = kWmaTagList.split(QLatin1Char(','));
  for (size_t i = 0; i < m_state.WmaTagNames.size(); ++i)
    m_state.WmaTagNames[i] = i < static_cast<size_t>(names.size()) ? names[int(i)] : QString();
}

bool frmMain::SetVolumeFromEngine(QString* error) {
  // The slider runs opposite to the engine's volume, hence the sign change: an engine volume of 40
  // becomes -40, which is accepted only if the slider's range includes -40.
  const int value = -m_options.engine.GetVolume();
  QSlider* slider = m_controls.SliderVolume;
  // QSlider would clamp an out-of-range value silently; the slider refuses it instead.
  if (value < slider->minimum() || value > slider->maximum()) {
    *error = QStringLiteral("Invalid property value: the volume slider cannot take %1").arg(value);
    // The slider keeps its earlier position, and the load goes on with the next step.
    return false;
  }
  slider->setValue(value);
  return true;
}

}  // namespace qm
