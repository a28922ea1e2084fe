/*
 * Exercises an engine that collects widgets, each under a kind, and styles them together from a
 * loaded style sheet. Control runs from the two settings through loading the sheet and registering
 * widgets to ApplySkin, which puts the sheet's text on the registered widgets and records each
 * one's kind as a property for the selectors to match. Each fixture test gets a fresh engine, a
 * temporary folder for its sheet and one error string that its calls share. The shipped sheet is
 * then held to the same property name and kinds.
 */
#include "skinengine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QTreeWidget>

#include "discfixture.h"

namespace qm::skin {
namespace {

class Skin : public ::testing::Test {
 protected:
  QString WriteSheet(const QByteArray& text) {
    const QString path = QString::fromStdString(dir.File("Skin.qss"));
    QFile file(path);
    // A non-fatal check, because gtest's ASSERT macros return void and cannot stand in a function
    // that returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // The local QFile closes as the function returns, which flushes the text, so the caller can
    // load the path at once.
    return path;
  }
  qm::test::TempDir dir;
  SkinEngine engine;
  QString error;
};

TEST_F(Skin, RegisteredWidgetsGetTheSheetAndTheirKind) {
  QWidget window;
  auto* panel = new QGroupBox(&window);
  auto* trackPanel = new QGroupBox(&window);
  auto* list = new QTreeWidget(trackPanel);
  // Shares its parent with the registered panels but is never handed to the engine, so it shows
  // that ApplySkin does not sweep up a window's other children.
  auto* unregistered = new QGroupBox(&window);
  const QByteArray sheet = "QGroupBox[skinKind=\"1\"] { background: #101010; }";
  ASSERT_TRUE(engine.SkinSetupA(2, &error));
  ASSERT_TRUE(engine.SkinSetupB(1, &error));
  ASSERT_TRUE(engine.LoadSkinFile(WriteSheet(sheet), &error)) << error.toStdString();
  ASSERT_TRUE(engine.SkinWindow(trackPanel, 2, &error));
  ASSERT_TRUE(engine.SkinWindow(panel, 1, &error));
  ASSERT_TRUE(engine.SkinListView(list, 0, &error));
  EXPECT_TRUE(panel->styleSheet().isEmpty());  // nothing shows before ApplySkin
  ASSERT_TRUE(engine.ApplySkin(&error));
  EXPECT_EQ(panel->styleSheet(), QString::fromUtf8(sheet));
  EXPECT_EQ(panel->property(kKindProperty).toString(), QStringLiteral("1"));
  EXPECT_EQ(trackPanel->property(kKindProperty).toString(), QStringLiteral("2"));
  EXPECT_EQ(list->property(kKindProperty).toString(), QStringLiteral("list"));
  EXPECT_EQ(panel->property(kSchemeProperty).toString(), QStringLiteral("dark"));
  EXPECT_TRUE(unregistered->styleSheet().isEmpty());
  EXPECT_TRUE(unregistered->property(kKindProperty).isNull());
}

TEST_F(Skin, AMissingSkinFileFailsWithItsName) {
  const QString path = QString::fromStdString(dir.File("none.qss"));
  EXPECT_FALSE(engine.LoadSkinFile(path, &error));
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  // Nothing loaded: applying has nothing to apply.
  error.clear();
  EXPECT_FALSE(engine.ApplySkin(&error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(Skin, UnknownSettingsAndMissingWidgetsFail) {
  QWidget w;
  EXPECT_FALSE(engine.SkinSetupA(7, &error));
  EXPECT_FALSE(engine.SkinSetupB(3, &error));
  EXPECT_FALSE(engine.SkinWindow(&w, 5, &error));
  EXPECT_FALSE(engine.SkinWindow(nullptr, 1, &error));
  EXPECT_FALSE(engine.SkinListView(&w, 1, &error));
  EXPECT_FALSE(engine.SkinListView(nullptr, 0, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(Skin, AWidgetGoneBeforeApplyIsSkipped) {
  ASSERT_TRUE(engine.LoadSkinFile(WriteSheet("QWidget {}"), &error));
  auto* gone = new QGroupBox;
  QGroupBox kept;
  ASSERT_TRUE(engine.SkinWindow(gone, 1, &error));
  ASSERT_TRUE(engine.SkinWindow(&kept, 1, &error));
  // The engine has already been given this pointer. ApplySkin must notice that the widget has
  // gone, still succeed, and go on to the one registered after it.
  delete gone;
  EXPECT_TRUE(engine.ApplySkin(&error));
  EXPECT_EQ(kept.styleSheet(), QStringLiteral("QWidget {}"));
}

TEST(SkinFile, TheShippedStyleSheetLoadsAndSelectsOnTheKinds) {
  SkinEngine engine;
  QString error;
  ASSERT_TRUE(engine.LoadSkinFile(QStringLiteral(QM_SKIN_DIR "/Skin.qss"), &error))
      << error.toStdString();
  // The sheet's selectors must name the property that ApplySkin sets.
  for (const char* kind : {"1", "2", "list"})
    EXPECT_TRUE(engine.StyleSheet().contains(
        QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(kKindProperty), QLatin1String(kind))))
        << kind;
}

}  // namespace
}  // namespace qm::skin
