// The keyboard alone reaches every control of the window: Tab walks the skin's controls, then
// the shown panel's, and back; Space plays or pauses wherever it does not tick or type.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <set>

#include "checkvalue.h"
#include "moviehost.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Keyboard = WindowTest;

// Where the keyboard is: a skin control ("skin:" and its object name) or a panel's control.
QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return QStringLiteral("<none>");
  auto* movie = qobject_cast<skin::MovieHost*>(focus);
  if (!movie) return focus->objectName();
  QQuickItem* item = movie->quickWindow()->activeFocusItem();
  if (!item || item == movie->rootObject()) return QStringLiteral("skin");
  return QStringLiteral("skin:") + item->objectName();
}

// Presses Tab (or Shift+Tab) until the focus comes back to where it started; the stops on the
// way, the start last. Empty when it never came back.
QStringList Walk(bool forward) {
  const QString start = FocusName();
  QStringList stops;
  for (int i = 0; i < 200; ++i) {
    QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
    stops << FocusName();
    if (stops.last() == start) return stops;
  }
  return {};
}

// Every control of the panel that a keyboard user can use, top to bottom as the panel lists them.
// Of a group of option buttons Tab stops on the chosen one; the arrow keys choose another.
QStringList PanelControls(QGroupBox* panel) {
  QStringList names;
  for (QWidget* control : panel->findChildren<QWidget*>()) {
    auto* option = qobject_cast<QRadioButton*>(control);
    // A spin box's own line edit is the spin box's stop.
    if (qobject_cast<QAbstractSpinBox*>(control->parentWidget())) continue;
    if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(panel->window()) &&
        control->isEnabled() && (!option || option->isChecked()))
      names << control->objectName();
  }
  return names;
}

void FocusTheWindow(frmMain& w) {
  w.ShowCentred();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Flash()->setFocus();
}

TEST_F(Keyboard, TabReachesEveryControlOfTheShownPanelAndComesBack) {
  struct Case {
    const char* command;
    QGroupBox* MainControls::*panel;
  };
  const Case cases[] = {{"IDC_FS_ShowExtract", &MainControls::frMain},
                        {"IDC_FS_CD Drive", &MainControls::frCDInfo},
                        {"IDC_FS_output format", &MainControls::frFileFormat},
                        {"IDC_FS_General", &MainControls::frGeneralOptions}};
  OpenWindow();
  FocusTheWindow(*window);
  QStringList skinStops;
  for (QQuickItem* item : window->Flash()->TabChain())
    skinStops << QStringLiteral("skin:") + item->objectName();
  ASSERT_GT(skinStops.size(), 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    QGroupBox* panel = C().*c.panel;
    ASSERT_TRUE(panel->isVisible());
    const QStringList controls = PanelControls(panel);
    ASSERT_FALSE(controls.isEmpty());
    // One round from the skin's first control: the skin's others, the panel's, and back.
    window->Flash()->TabChain().front()->forceActiveFocus(Qt::TabFocusReason);
    const QString first = skinStops.first();
    const QStringList round = skinStops.mid(1) + controls;
    EXPECT_EQ(Walk(true).join(' ').toStdString(),
              (round + QStringList{first}).join(' ').toStdString());
    QStringList backwards = round;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(Walk(false).join(' ').toStdString(),
              (backwards + QStringList{first}).join(' ').toStdString());
  }
  // The track list is among the stops, and a row is ticked from the keyboard.
  Command("IDC_FS_ShowExtract");
  window->Flash()->setFocus();
  for (int i = 0; i < 100 && QApplication::focusWidget() != C().lsTracks; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), C().lsTracks);
  QTest::keyClick(C().lsTracks, Qt::Key_Down);
  QTreeWidgetItem* row = C().lsTracks->currentItem();
  ASSERT_NE(row, nullptr);
  const Qt::CheckState before = row->checkState(0);
  QTest::keyClick(C().lsTracks, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_NE(row->checkState(0), before);
}

TEST_F(Keyboard, SpacePausesUnlessTheFocusTicksOrTypes) {
  struct Case {
    const char* name;
    std::function<QWidget*(MainControls&)> control;
    const char* panelCommand;
    bool pauses;
  };
  const Case cases[] = {
      {"track list after a double-click", [](MainControls& c) { return c.lsTracks; },
       "IDC_FS_ShowExtract", true},
      {"volume slider", [](MainControls& c) { return c.SliderVolume; }, "IDC_FS_ShowExtract", true},
      {"lookup tick box", [](MainControls& c) { return c.chkLookupOnline; }, "IDC_FS_General",
       false},
      {"file name template", [](MainControls& c) { return c.txtFileNames; }, "IDC_FS_General",
       false},
  };
  OpenWindow();
  FocusTheWindow(*window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command("IDC_FS_ShowExtract");
    QTreeWidget* list = C().lsTracks;
    // A double-click on the second row plays it and leaves the focus on the list.
    QTreeWidgetItem* second = list->topLevelItem(1);
    // On the row's first cell, where its tick box is, right of the box itself.
    const QPoint centre(
        list->header()->sectionViewportPosition(0) + list->header()->sectionSize(0) - 4,
        list->visualItemRect(second).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(WaitUntil([this] { return Variable("PlayState") == "playing"; }));
    const Qt::CheckState ticked = second->checkState(0);
    Command(c.panelCommand);
    QWidget* control = c.control(C());
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    QTest::keyClick(control, Qt::Key_Space);
    Tick(2);
    EXPECT_EQ(Variable("PlayState"), c.pauses ? "paused" : "playing");
    // Opening a panel may rebuild the list, so the row is looked up again.
    QTreeWidgetItem* row = C().lsTracks->topLevelItem(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->checkState(0), ticked);
    Command("IDC_FS_Stop");
  }
}

TEST_F(Keyboard, TheDrivesAbilityBoxesTakeNeitherTheFocusNorAClick) {
  OpenWindow();
  FocusTheWindow(*window);
  Command("IDC_FS_CD Drive");
  ASSERT_TRUE(C().frCDInfo->isVisible());
  // Tab goes round the panel's controls without stopping on a box.
  window->Flash()->setFocus();
  for (int i = 0; i < 100 && QApplication::focusWidget() != static_cast<QWidget*>(C().cmbCDDrives);
       ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(C().cmbCDDrives));
  const QStringList round = Walk(true);
  ASSERT_FALSE(round.isEmpty());
  for (const QString& stop : round)
    EXPECT_FALSE(stop.startsWith(QStringLiteral("chkRWFlags"))) << stop.toStdString();
  // Clear, ticked and grey boxes alike keep their values when clicked or asked for the focus.
  for (QCheckBox* box : C().chkRWFlags) {
    SCOPED_TRACE(box->objectName().toStdString());
    const int before = CheckValue(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(CheckValue(box), before);
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(box->hasFocus());
  }
  std::set<int> values;
  for (QCheckBox* box : C().chkRWFlags) values.insert(CheckValue(box));
  EXPECT_EQ(values.size(), 2u) << "the image's drive shows both ticked and clear boxes";
}

}  // namespace
}  // namespace qm::test
