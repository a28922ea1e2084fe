// The skin's commands, as the movie raises them, and what each one does.
#include "dispatcher.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QTextBrowser>

#include "appfixture.h"
#include "moviehost.h"

namespace qm::test {
namespace {

// Gives each test a created window, two drives and an empty log. Commands enter through the
// movie's signal, and the tests then read the log, the recorded boxes and the panels to see what
// happened.
class Dispatch : public AppTest {
 protected:
  void SetUp() override {
    // Set before the window exists, because FakeParts copies the count. EnumerateDrives then
    // records 2 - 1 = 1 as the last drive index.
    drives = 2;
    ASSERT_TRUE(CreateWindow());
    // Drops whatever startup recorded, so the exact comparisons in the tests see the raised
    // command alone.
    log.clear();
    dialogs.boxes.clear();
  }
  // As the movie raises it: through the host's FSCommand signal.
  void Raise(const QString& command, const QString& args = {}) {
    emit window->Flash()->FSCommand(command, args);
  }
  // Lists the panels that are not hidden, in a fixed order. isVisibleTo asks whether a panel would
  // show if the window did, so this works in tests that never show the window.
  std::vector<QString> Panels() const {
    std::vector<QString> visible;
    const MainControls& c = window->Controls();
    for (QGroupBox* p : {c.frMain, c.frCDInfo, c.frFileFormat, c.frGeneralOptions})
      if (p->isVisibleTo(window.get())) visible.push_back(p->objectName());
    return visible;
  }
  // The topmost of the panels and the movie.
  QString Front() const {
    QString top;
    // Qt keeps child widgets in stacking order with the topmost last, so the last match is the one
    // in front. Other kinds of children are skipped.
    for (QObject* child : window->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (w && w->isVisibleTo(window.get()) &&
          (qobject_cast<QGroupBox*>(w) || w == window->Flash()))
        top = w->objectName();
    }
    return top;
  }
};

struct PartsCase {
  const char* command;
  Log calls;
};

TEST_F(Dispatch, CommandsOfTheSubsystemsReachTheirOperation) {
  // Locking and unlocking both reach the one toggle, and "Unlock" is accepted with either first
  // letter. The fully capital form is a near miss in the next test.
  const PartsCase cases[] = {
      {"IDC_FS_lock", {"ToggleDoorLock"}},
      {"IDC_FS_Unlock", {"ToggleDoorLock"}},
      {"IDC_FS_unlock", {"ToggleDoorLock"}},
      {"IDC_FS_ExtractBtn", {"ExtractCommand"}},
      {"IDC_FS_Begin", {"Begin"}},
      {"IDC_FS_End", {"End"}},
      {"IDC_FS_Play", {"Play"}},
      {"IDC_FS_Stop", {"Stop"}},
      {"IDC_FS_Pause", {"Pause"}},
      {"IDC_FS_Next", {"Next"}},
      {"IDC_FS_Previous", {"Previous"}},
      {"IDC_FS_OpenFiles", {"ToggleDoor"}},
      {"IDC_FS_Settings", {"LoadSettings"}},
      {"IDC_FS_ShowExtract", {"LoadSettings"}},
      {"IDC_FS_Apply", {"SaveSettings"}},
  };
  for (const PartsCase& c : cases) {
    // The argument must make no difference, even when it spells another command: "IDC_FS_Play"
    // with "IDC_FS_Close" still logs just "Play".
    for (const QString& args : {QString(), QStringLiteral("IDC_FS_Close"), QStringLiteral("1")}) {
      SCOPED_TRACE(std::string(c.command) + " / " + args.toStdString());
      log.clear();
      Raise(QLatin1String(c.command), args);
      EXPECT_EQ(log, c.calls);
    }
  }
}

TEST_F(Dispatch, NearMissesDoNothing) {
  // Matching is exact in case and spacing: "IDC_FS_Lock" fails where "IDC_FS_lock" works, and
  // "IDC_FS_CD drive" fails where "IDC_FS_CD Drive" works.
  const char* const misses[] = {"",
                                "IDC_FS_UNLOCK",
                                "idc_fs_close",
                                "IDC_FS_Close ",
                                " IDC_FS_Play",
                                "IDC_FS_Lock",
                                "IDC_FS_CD drive",
                                "IDC_FS_Output format",
                                "IDC_FS_",
                                "Play"};
  const std::vector<QString> panelsBefore = Panels();
  for (const char* miss : misses) {
    SCOPED_TRACE(miss);
    // The argument is a real command, so a dispatcher that fell back on it would log "Play".
    Raise(QLatin1String(miss), QStringLiteral("IDC_FS_Play"));
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.openedUrls.empty());
  EXPECT_EQ(Panels(), panelsBefore);
  EXPECT_EQ(Front(), window->Flash()->objectName());
  EXPECT_FALSE(window->ShutDown());
}

TEST_F(Dispatch, ShowingAPanelHidesTheOthersAndBringsItToTheFront) {
  EXPECT_EQ(Front(), window->Flash()->objectName());  // at start the movie covers all
  struct Case {
    const char* command;
    const char* panel;
    const char* key;  // what the skin's navigation is told
  };
  // ShowExtract comes again at the end to cover the return to a panel shown earlier. The log is
  // cleared on each pass, so the check after the loop sees this last case alone.
  const Case cases[] = {
      {"IDC_FS_ShowExtract", "frMain", "tracks"},
      {"IDC_FS_CD Drive", "frCDInfo", "drive"},
      {"IDC_FS_output format", "frFileFormat", "format"},
      {"IDC_FS_ShowSettings", "frGeneralOptions", "folder"},
      {"IDC_FS_General", "frGeneralOptions", "folder"},
      {"IDC_FS_ShowExtract", "frMain", "tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    log.clear();
    Raise(QLatin1String(c.command));
    EXPECT_EQ(Front(), QLatin1String(c.panel));
    // Comparing the whole list also proves that the panel of the previous case was hidden.
    EXPECT_EQ(Panels(), std::vector<QString>{QLatin1String(c.panel)});
    EXPECT_EQ(window->Flash()->Variable(QStringLiteral("PanelShown")), QLatin1String(c.key));
  }
  // The track panel reloads the settings once it is in front.
  EXPECT_EQ(log, Log{"LoadSettings"});
}

TEST_F(Dispatch, HideAndExtractHideEveryPanel) {
  // IDC_FS_Extract is not IDC_FS_ExtractBtn: it hides the panels, while the other calls
  // ExtractCommand.
  for (const char* hide : {"IDC_FS_Hide", "IDC_FS_Extract"}) {
    SCOPED_TRACE(hide);
    for (const char* show :
         {"IDC_FS_ShowExtract", "IDC_FS_CD Drive", "IDC_FS_output format", "IDC_FS_ShowSettings"})
      Raise(QLatin1String(show));
    // Four panels were shown in turn and one is left, so the hide command below has something to
    // hide.
    EXPECT_EQ(Panels().size(), 1u);
    Raise(QLatin1String(hide));
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(window->Flash()->Variable(QStringLiteral("PanelShown")), QString());
    Raise(QLatin1String(hide));  // hiding nothing changes nothing
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(Front(), window->Flash()->objectName());
  }
}

TEST_F(Dispatch, ApplySavesAndSaysSo) {
  Raise(QStringLiteral("IDC_FS_Apply"));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Settings have been saved."));
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Done"));
  EXPECT_EQ(dialogs.boxes[0].icon, DlgIcon::Information);
}

TEST_F(Dispatch, ApplyThatCannotSaveSaysWhyInstead) {
  // Covers both ways a save can go wrong: false with an error text, and an exception.
  for (Outcome outcome : {Outcome::Fail, Outcome::Throw}) {
    dialogs.boxes.clear();
    outcomes["SaveSettings"] = outcome;
    Raise(QStringLiteral("IDC_FS_Apply"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto& box = dialogs.boxes[0];
    EXPECT_NE(box.text, QStringLiteral("Settings have been saved."));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The settings could not be saved")));
    // The fake's reason is "SaveSettings failed" or "SaveSettings threw", so the operation's name
    // is the part common to both outcomes.
    EXPECT_TRUE(box.text.contains(QStringLiteral("SaveSettings")));  // the reason
    EXPECT_EQ(box.icon, DlgIcon::Critical);
  }
}

TEST_F(Dispatch, AFailingSettingsReloadIsReportedAndTheProgramGoesOn) {
  outcomes["LoadSettings"] = Outcome::Fail;
  for (const char* command : {"IDC_FS_Settings", "IDC_FS_ShowExtract"}) {
    SCOPED_TRACE(command);
    dialogs.boxes.clear();
    Raise(QLatin1String(command));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The fake's error text follows the colon directly, without a space.
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Error while loading:LoadSettings failed"));
    EXPECT_EQ(dialogs.boxes[0].icon, DlgIcon::Critical);
  }
  EXPECT_FALSE(window->ShutDown());
  log.clear();
  // A later command must still reach its operation, which shows that the failed reload did not
  // block the dispatcher.
  Raise(QStringLiteral("IDC_FS_Play"));
  EXPECT_EQ(log, Log{"Play"});
}

TEST_F(Dispatch, AThrowingOperationIsReportedAndTheProgramGoesOn) {
  // Play returns nothing, so the fake can signal trouble just by throwing; Outcome::Fail would
  // pass unnoticed here.
  outcomes["Play"] = Outcome::Throw;
  Raise(QStringLiteral("IDC_FS_Play"));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Play threw"));
  log.clear();
  Raise(QStringLiteral("IDC_FS_Stop"));
  EXPECT_EQ(log, Log{"Stop"});
}

TEST_F(Dispatch, HelpOpensTheHelpPage) {
  Raise(QStringLiteral("IDC_FS_Help"), QStringLiteral("ignored"));
  ASSERT_EQ(dialogs.openedUrls.size(), 1u);
  const QUrl url = dialogs.openedUrls[0];
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), QStringLiteral(QM_SKIN_DIR "/Help.html"));
  // A URL can name a file that is not there, so the page is also looked for on disk.
  EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
  EXPECT_EQ(window->HelpWindow(), nullptr);  // the desktop showed it
}

TEST_F(Dispatch, HelpThatTheDesktopCannotOpenShowsInAWindowOfItsOwn) {
  // Makes the recorded desktop refuse the page, which leads to the program's own help window.
  dialogs.openUrlResult = false;
  Raise(QStringLiteral("IDC_FS_Help"));
  auto* browser = qobject_cast<QTextBrowser*>(window->HelpWindow());
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isWindow());
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->source().toLocalFile(), QStringLiteral(QM_SKIN_DIR "/Help.html"));
  // Text from the page shows that its content was loaded, not just that an address was set.
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Quillmere")));
  // Asking again shows the same window, not a second one.
  Raise(QStringLiteral("IDC_FS_Help"));
  EXPECT_EQ(window->HelpWindow(), browser);
}

TEST_F(Dispatch, DragAndTheBottomEdgeMoveAndResizeTheWindowThroughTheSystem) {
  struct Case {
    const char* command;
    const char* call;
  };
  // Both commands end in the hooks that the fixture put into the options, so the log shows the
  // request without a window system taking part.
  for (const Case& c :
       {Case{"IDC_FS_Drag", "startSystemMove"}, Case{"IDC_FS_Resize", "startSystemResize"}}) {
    SCOPED_TRACE(c.command);
    log.clear();
    Raise(QString::fromLatin1(c.command));
    EXPECT_EQ(log, Log{c.call});
  }
}

TEST_F(Dispatch, MinimizeOnlyMinimises) {
  window->show();
  Raise(QStringLiteral("IDC_FS_Minimize"));
  // The window state is a set of flags, so one bit is tested rather than the whole value.
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(window->ShutDown());
}

TEST_F(Dispatch, CloseRunsTheShutdownSequence) {
  // Shown first, because a window that was never visible would pass the last check without having
  // closed.
  window->show();
  Raise(QStringLiteral("IDC_FS_Close"), QStringLiteral("anything"));
  // The order is part of the check: the subsystems shut down first, then drives 0 and 1 each get a
  // door call, and the engine is stopped before it is freed.
  EXPECT_EQ(log,
            (Log{"Shutdown", "BASS_CD_Door(0,3)", "BASS_CD_Door(1,3)", "BASS_Stop", "BASS_Free"}));
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace qm::test
