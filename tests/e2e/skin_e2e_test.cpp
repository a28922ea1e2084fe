// The skin of the real window for users of the keyboard and of screen readers: every command has
// a control that Tab reaches and that an accessibility client finds by name and role.
#include <QAccessible>
#include <QQuickItem>
#include <QSet>
#include <QTimer>

#include "moviehost.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Skin = WindowTest;

// Every command that a control of the skin raises (with the door unlocked).
const char* const kSkinCommands[] = {
    "IDC_FS_Help",         "IDC_FS_General",     "IDC_FS_Minimize", "IDC_FS_Close",
    "IDC_FS_Hide",         "IDC_FS_ShowExtract", "IDC_FS_CD Drive", "IDC_FS_output format",
    "IDC_FS_ShowSettings", "IDC_FS_Extract",     "IDC_FS_Apply",    "IDC_FS_Settings",
    "IDC_FS_Begin",        "IDC_FS_Previous",    "IDC_FS_Stop",     "IDC_FS_Play",
    "IDC_FS_Pause",        "IDC_FS_Next",        "IDC_FS_End",      "IDC_FS_OpenFiles",
    "IDC_FS_lock",         "IDC_FS_ExtractBtn"};

// What an accessibility client learns about the control that raises a command.
struct Control {
  QAccessible::Role role;
  QString name;
};

// Goes through the tree depth first. Each name that is not empty goes into names, with or without
// a command, while byCommand takes only nodes whose object has a "command" property; if two share
// a command, the later one replaces the earlier. A null node or a depth beyond 40 ends the branch.
void Walk(QAccessibleInterface* node, std::map<QString, Control>& byCommand,
          std::vector<QString>& names, int depth = 0) {
  if (!node || depth > 40) return;
  const QString name = node->text(QAccessible::Name);
  if (!name.isEmpty()) names.push_back(name);
  // An accessible node need not have a QObject behind it; one without still gives its name and has
  // its children visited.
  if (QObject* object = node->object()) {
    const QString command = object->property("command").toString();
    if (!command.isEmpty()) byCommand[command] = {node->role(), name};
  }
  for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), byCommand, names, depth + 1);
}

TEST_F(Skin, TheAccessibleTreeNamesTheControlOfEveryCommand) {
  OpenWindow();
  window->show();
  // Tells Qt that an accessibility client is present, before the tree is asked for.
  QAccessible::setActive(true);
  std::map<QString, Control> byCommand;
  std::vector<QString> names;
  Walk(QAccessible::queryAccessibleInterface(window.get()), byCommand, names);
  for (const char* command : kSkinCommands) {
    SCOPED_TRACE(command);
    const auto it = byCommand.find(QLatin1String(command));
    // Stops here when the command is missing, because the checks below dereference the iterator.
    ASSERT_NE(it, byCommand.end()) << "no accessible control raises it";
    EXPECT_FALSE(it->second.name.trimmed().isEmpty());
    EXPECT_TRUE(it->second.role == QAccessible::Button || it->second.role == QAccessible::PageTab)
        << it->second.role;
  }
  // The grip that moves the window, and what plays.
  EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("Move the window")), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("Now playing")), names.end());
  QAccessible::setActive(false);
}

TEST_F(Skin, TabReachesTheControlOfEveryCommand) {
  OpenWindow();
  QQuickItem* root = window->Flash()->rootObject();
  ASSERT_NE(root, nullptr);
  QSet<QString> reached;
  QQuickItem* item = root;
  // The focus chain is a ring, so coming back to the root ends the round; the limit of 200 steps
  // ends the loop if the root never comes up again.
  for (int step = 0; step < 200; ++step) {
    item = item->nextItemInFocusChain(true);
    if (!item || item == root) break;
    const QString command = item->property("command").toString();
    if (!command.isEmpty()) reached.insert(command);
  }
  for (const char* command : kSkinCommands)
    EXPECT_TRUE(reached.contains(QLatin1String(command))) << command;
}

TEST_F(Skin, EveryNavigationTabsSubtitleFitsWhole) {
  OpenWindow();
  QQuickItem* root = window->Flash()->rootObject();
  ASSERT_NE(root, nullptr);
  for (const char* name : {"homeTab", "tracksTab", "driveTab", "formatTab", "folderTab"}) {
    SCOPED_TRACE(name);
    QObject* tab = root->findChild<QObject*>(QLatin1String(name));
    ASSERT_NE(tab, nullptr);
    // Searched for below the tab and not below the root, so that each tab is checked by its own
    // subtitle.
    QObject* hint = tab->findChild<QObject*>(QStringLiteral("hintText"));
    ASSERT_NE(hint, nullptr);
    // An empty text is never truncated, so without this check a missing subtitle would pass as one
    // that fits.
    EXPECT_FALSE(hint->property("text").toString().isEmpty());
    EXPECT_FALSE(hint->property("truncated").toBool())
        << hint->property("text").toString().toStdString();
  }
}

TEST_F(Skin, MinimisedTheMovieSleepsAndThePollerSlowsDown) {
  OpenWindow();
  struct Case {
    Qt::WindowStates state;
    bool asleep;
    int pollMs;
  };
  // Minimising comes twice, with a restore between, so the change is checked in both directions
  // and shown to work again after waking: 1000 ms, 50 ms, 1000 ms.
  for (const Case& c : {Case{Qt::WindowMinimized, true, 1000}, Case{Qt::WindowNoState, false, 50},
                        Case{Qt::WindowMinimized, true, 1000}}) {
    window->setWindowState(c.state);
    EXPECT_EQ(window->Flash()->Asleep(), c.asleep) << c.state;
    EXPECT_EQ(C().tmrPlaybackPosition->interval(), c.pollMs) << c.state;
  }
  // Covered by other windows: asleep, and the poller keeps its pace.
  window->setWindowState(Qt::WindowNoState);
  // The window was restored just before, so the sleep seen here comes from being covered alone.
  // Unlike minimising, it must leave the interval at 50 ms.
  window->SetCovered(true);
  EXPECT_TRUE(window->Flash()->Asleep());
  EXPECT_EQ(C().tmrPlaybackPosition->interval(), 50);
  window->SetCovered(false);
  EXPECT_FALSE(window->Flash()->Asleep());
}

}  // namespace
}  // namespace qm::test
