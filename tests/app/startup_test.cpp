// The window's creation, load and shut-down sequences, watched through the fakes' log.
#include <QDir>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "appfixture.h"
#include "bass.h"
#include "modhook.h"
#include "moviehost.h"
#include "skinengine.h"

namespace qm::test {
namespace {

using Startup = AppTest;

// The log of a startup in which the engine initialises. BASS_ErrorGetCode is absent because it is
// asked for only after a failed init. LoadSettings comes last, so other tests check log.back() to
// show that startup ran to its end.
const Log kLoadOrder = {"LoadFileFormat",  "BASS_Init(1,44100,0,null,null)",
                        "EnumerateDrives", "LoadWMAEncoderRates",
                        "BASS_GetVolume",  "LoadSettings"};

TEST_F(Startup, LoadStepsRunInOrderAndTheVersionReachesTheMovie) {
  options.versionMajor = 2;
  options.versionMinor = 5;
  options.revision = 17;
  ASSERT_TRUE(CreateWindow());
  EXPECT_EQ(log, kLoadOrder);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(window->Flash()->Variable(QStringLiteral("VersionNo")), QStringLiteral("2.5.0.17"));
  EXPECT_EQ(window->Version(), QStringLiteral("2.5.0.17"));
  // The current path comes back with symbolic links resolved, so the expected folder is made
  // canonical too; a temporary folder reached through a link would otherwise differ.
  EXPECT_EQ(QDir::currentPath(), QDir(QString::fromStdString(programDir.path())).canonicalPath());
  EXPECT_TRUE(window->Controls().tmrPlaybackPosition->isActive());
  EXPECT_EQ(window->Controls().tmrPlaybackPosition->interval(), 50);
}

// Three numbers make four parts, with the third fixed at 0: 2, 5 and 17 give 2.5.0.17.
TEST(VersionText, MajorMinorZeroRevision) {
  EXPECT_EQ(VersionText(1, 0, 0), QStringLiteral("1.0.0.0"));
  EXPECT_EQ(VersionText(2, 5, 17), QStringLiteral("2.5.0.17"));
  EXPECT_EQ(VersionText(10, 12, 305), QStringLiteral("10.12.0.305"));
}

TEST_F(Startup, WindowPanelsAndStateAreSetUp) {
  ASSERT_TRUE(CreateWindow());
  frmMain& w = *window;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quillmere"));
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w.size(), QSize(700, 603));
  EXPECT_EQ(w.Flash()->geometry(), QRect(0, 0, 700, 603));
  const MainControls& c = w.Controls();
  // Places in pixels: the track panel a little lower than the three settings panels.
  EXPECT_EQ(c.frMain->pos(), QPoint(180, 235));
  for (QGroupBox* panel : {c.frCDInfo, c.frFileFormat, c.frGeneralOptions}) {
    EXPECT_EQ(panel->pos(), QPoint(180, 180)) << panel->objectName().toStdString();
    // A child's geometry is in its parent's coordinates, the same ones as the window's rect, so
    // the two compare directly.
    EXPECT_TRUE(w.rect().contains(panel->geometry())) << panel->objectName().toStdString();
  }
  EXPECT_TRUE(w.rect().contains(c.frMain->geometry()));
  // The movie lies over every panel: it is the topmost child widget.
  QWidget* top = nullptr;
  // Qt keeps child widgets in stacking order with the topmost last, so the last widget found is
  // the one on top. Children that are not widgets, such as timers, are passed over.
  for (QObject* child : w.children())
    if (auto* widget = qobject_cast<QWidget*>(child)) top = widget;
  EXPECT_EQ(top, w.Flash());
  const auto& tags = w.State().WmaTagNames;
  const char* expected[8] = {"Title",  "Author",    "WM/AlbumTitle", "Description",
                             "Rating", "Copyright", "WM/Genre",      "WM/Year"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tags[size_t(i)], QLatin1String(expected[i]));
  // The slider holds the engine's volume negated, so -40 stands for a volume of 40.
  EXPECT_EQ(c.SliderVolume->value(), -40);
  // The skin reached the panels and the track list.
  EXPECT_EQ(c.frMain->property(skin::kKindProperty).toString(), QStringLiteral("2"));
  EXPECT_EQ(c.frCDInfo->property(skin::kKindProperty).toString(), QStringLiteral("1"));
  EXPECT_EQ(c.lsTracks->property(skin::kKindProperty).toString(), QStringLiteral("list"));
  EXPECT_FALSE(c.frGeneralOptions->styleSheet().isEmpty());
}

TEST_F(Startup, HookIsInstalledOnTheMovieAndRemovedAtShutdown) {
  // The window is made but not yet created, so the watch is in place before Create installs the
  // hook. Qt calls the filter installed last first, so the hook gets each press ahead of the watch
  // and can keep it back.
  MakeWindow();
  EventWatch watch(window->Flash());
  ASSERT_TRUE(window->Create());
  EXPECT_EQ(window->MenuHooks().HookedWindow(), window->Flash());
  SendMouse(window->Flash(), QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 0);
  window->close();
  SendMouse(window->Flash(), QEvent::MouseButtonPress, Qt::RightButton);
  // The count was never reset, so 1 means that only the press sent after closing came through.
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 1);
}

// Three drives have indices 0 to 2, and each gets its door call before the engine is stopped and
// freed. The log is cleared after creation so that it holds the shut-down calls alone.
TEST_F(Startup, ShutdownUnlocksEveryDriveThenStopsAndFreesTheEngine) {
  drives = 3;
  ASSERT_TRUE(CreateWindow());
  log.clear();
  window->close();
  const Log expected = {"Shutdown",          "BASS_CD_Door(0,3)", "BASS_CD_Door(1,3)",
                        "BASS_CD_Door(2,3)", "BASS_Stop",         "BASS_Free"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(window->Controls().tmrPlaybackPosition->isActive());
}

TEST_F(Startup, ShutdownWithoutDrivesUnlocksNothing) {
  ASSERT_TRUE(CreateWindow());
  // With no drives the last index is -1, so the range from 0 to the last is empty and no door call
  // is logged.
  EXPECT_EQ(window->State().LastDriveIndex, -1);
  log.clear();
  window->close();
  EXPECT_EQ(log, (Log{"Shutdown", "BASS_Stop", "BASS_Free"}));
}

// Two outcomes times three steps make six windows within one fixture, so the shared log and boxes
// are emptied each round. A step that fails or throws is still logged, which is why the full load
// order is expected every time.
TEST_F(Startup, AFailingOrThrowingStepIsReportedAndStartupGoesOn) {
  for (Outcome outcome : {Outcome::Fail, Outcome::Throw}) {
    SCOPED_TRACE(int(outcome));
    for (const char* step : {"LoadFileFormat", "EnumerateDrives", "LoadSettings"}) {
      SCOPED_TRACE(step);
      log.clear();
      dialogs.boxes.clear();
      // Replaces the whole map, so the step spoiled in the previous round works again.
      outcomes = {{step, outcome}};
      ASSERT_TRUE(CreateWindow());
      EXPECT_EQ(log, kLoadOrder);
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      // The reported text ends with the step's name and how it went wrong, for example "Error
      // while loading:LoadFileFormat failed" or "Error while loading:LoadFileFormat threw".
      const QString why =
          outcome == Outcome::Fail ? QStringLiteral(" failed") : QStringLiteral(" threw");
      EXPECT_EQ(dialogs.boxes[0].text,
                QStringLiteral("Error while loading:") + QLatin1String(step) + why);
      EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Quillmere"));
      EXPECT_EQ(dialogs.boxes[0].icon, DlgIcon::Critical);
      EXPECT_EQ(window->Flash()->Variable(QStringLiteral("VersionNo")), QStringLiteral("1.0.0.0"));
    }
  }
}

// Negated, the volumes become 1 and -101, one past either end of a slider that runs from -100 to
// 0. The bad value is reported instead of being brought into range, and the remaining step still
// runs.
TEST_F(Startup, VolumeOutsideTheSliderIsALoadFailure) {
  for (int volume : {-1, 101}) {
    SCOPED_TRACE(volume);
    dialogs.boxes.clear();
    log.clear();
    engineVolume = volume;
    ASSERT_TRUE(CreateWindow());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("Error while loading:Invalid property value")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(window->Controls().SliderVolume->value(), 0);  // untouched, not clamped
    EXPECT_EQ(log.back(), "LoadSettings");
  }
}

TEST_F(Startup, VolumeAtTheEndsOfTheSliderIsTaken) {
  for (int volume : {0, 100}) {
    engineVolume = volume;
    ASSERT_TRUE(CreateWindow());
    EXPECT_EQ(window->Controls().SliderVolume->value(), -volume);
    // The boxes are not emptied between rounds, so this covers both volumes.
    EXPECT_TRUE(dialogs.boxes.empty());
  }
}

struct EngineCase {
  int code;
  // Whether startup continues after the engine's message, and so also what CreateWindow must
  // return.
  bool goOn;
};

TEST_F(Startup, EngineFailureShowsItsMessageThenGoesOnOrEnds) {
  // Only BASS_ERROR_ALREADY and BASS_ERROR_DEVICE let startup continue. Every other code listed
  // ends it, BASS_ERROR_UNKNOWN and the bare 2 included.
  const EngineCase cases[] = {{BASS_ERROR_MEM, false},     {BASS_ERROR_DRIVER, false},
                              {BASS_ERROR_FORMAT, false},  {BASS_ERROR_ALREADY, true},
                              {BASS_ERROR_NO3D, false},    {BASS_ERROR_DEVICE, true},
                              {BASS_ERROR_UNKNOWN, false}, {2, false}};
  engineInitOk = false;
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.code);
    log.clear();
    dialogs.boxes.clear();
    engineError = c.code;
    EXPECT_EQ(CreateWindow(), c.goOn);
    // Only the first box is checked for both kinds of case; the exact number is checked in the
    // branch that ends startup.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Digital output"));
    EXPECT_EQ(dialogs.boxes[0].icon, DlgIcon::Critical);
    EXPECT_EQ(dialogs.boxes[0].buttons, DlgButtons::Ok);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Error Code:BASS_ERROR")));
    if (c.goOn) {
      EXPECT_EQ(log.back(), "LoadSettings");
      EXPECT_TRUE(window->Controls().tmrPlaybackPosition->isActive());
    } else {
      // Nothing after the message: no further step, no version, no shut-down.
      EXPECT_EQ(log,
                (Log{"LoadFileFormat", "BASS_Init(1,44100,0,null,null)", "BASS_ErrorGetCode"}));
      EXPECT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_TRUE(window->Flash()->Variable(QStringLiteral("VersionNo")).isEmpty());
      EXPECT_FALSE(window->Controls().tmrPlaybackPosition->isActive());
    }
  }
}

TEST_F(Startup, NoOutputDeviceThenTheVolumeStepFailsToo) {
  engineInitOk = false;
  engineError = BASS_ERROR_DEVICE;
  // The volume step would set the slider to 1, above its top of 0, so a second box follows the one
  // about the output device.
  engineVolume = -1;  // the engine is not initialised
  ASSERT_TRUE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Digital output"));
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith(QStringLiteral("Error while loading:")));
  EXPECT_EQ(log.back(), "LoadSettings");
}

TEST_F(Startup, AThrowingEngineInitIsReportedAndItsCodeStillActedOn) {
  options.engine.Init = [this](int, DWORD, DWORD, void*, const void*) -> BOOL {
    log.push_back("BASS_Init");
    throw std::runtime_error("libquillmere-engine.so: cannot open shared object file");
  };
  // The exception does not count as the end of the matter: the error code is still asked for, and
  // this one ends startup. Hence two boxes, the exception's text first and the engine's message
  // second.
  engineError = BASS_ERROR_DRIVER;
  EXPECT_FALSE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(
      dialogs.boxes[0].text,
      QStringLiteral("Error while loading:libquillmere-engine.so: cannot open shared object file"));
  EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Digital output"));
}

TEST_F(Startup, AThrowingErrorCodeQueryGoesOnWithTheDrives) {
  engineInitOk = false;
  // Without a code there is no "Digital output" box and no reason to end startup. The exception is
  // reported like any failed load step and the steps after it run.
  options.engine.ErrorGetCode = []() -> int { throw std::runtime_error("no code"); };
  ASSERT_TRUE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Error while loading:no code"));
  EXPECT_EQ(log.back(), "LoadSettings");
}

TEST_F(Startup, NoSkinningComponentSkipsTheVersionAndTheSkin) {
  // The factory throws while the window is being set up, which gives the first box. The second
  // comes from the load phase, where the work that needs the engine fails in its turn.
  options.createSkinEngine = []() -> std::unique_ptr<skin::SkinEngine> {
    throw std::runtime_error("ActiveX component can't create object");
  };
  ASSERT_TRUE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Error While intializing:ActiveX component can't create object"));
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Quillmere"));
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith(QStringLiteral("Error while loading:")));
  // The movie is loaded and the panels placed, but nothing is skinned and no version is shown.
  EXPECT_TRUE(window->Flash()->rootObject() != nullptr);
  EXPECT_EQ(window->Controls().frCDInfo->pos(), QPoint(180, 180));
  EXPECT_TRUE(window->Controls().frCDInfo->styleSheet().isEmpty());
  EXPECT_TRUE(window->Flash()->Variable(QStringLiteral("VersionNo")).isEmpty());
  // Losing the skin does not cost any of the logged steps; all of them run in their usual order.
  EXPECT_EQ(log, kLoadOrder);
}

TEST_F(Startup, AMissingStyleSheetFailsTheSkinStep) {
  TempDir data;
  // The skin and its components, without the style sheet.
  const QDir skin(QStringLiteral(QM_SKIN_DIR));
  // With the QML files copied the movie can load, so the style sheet is the only thing left to
  // fail.
  for (const QString& name : skin.entryList({QStringLiteral("*.qml")}, QDir::Files))
    QFile::copy(skin.filePath(name), QString::fromStdString(data.File(name.toStdString())));
  options.dataFolder = QString::fromStdString(data.path());
  ASSERT_TRUE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
      QStringLiteral("Error while loading:Cannot open the skin file")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_TRUE(window->Controls().frMain->styleSheet().isEmpty());
  EXPECT_EQ(log, kLoadOrder);
}

// The data folder is empty, so the style sheet is missing as well. A single box that speaks of a
// file not found shows that the movie fails first and the step ends there.
TEST_F(Startup, AMissingMovieFailsTheSkinStep) {
  TempDir data;
  options.dataFolder = QString::fromStdString(data.path());
  ASSERT_TRUE(CreateWindow());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(
      dialogs.boxes[0].text.startsWith(QStringLiteral("Error while loading:File not found")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(log, kLoadOrder);
}

TEST_F(Startup, SliderTipsAreOff) {
  MakeWindow();
  const MainControls& c = window->Controls();
  // The tips are set between making and creating the window, so finding them empty afterwards
  // proves that Create cleared them and not that they were never set.
  for (QSlider* slider : {c.SliderBalance, c.SliderPosition, c.SliderVolume})
    slider->setToolTip(QStringLiteral("50"));
  ASSERT_TRUE(window->Create());
  for (QSlider* slider : {c.SliderBalance, c.SliderPosition, c.SliderVolume})
    EXPECT_TRUE(slider->toolTip().isEmpty()) << slider->objectName().toStdString();
}

}  // namespace
}  // namespace qm::test
