// The dialogs' icons come from the desktop's icon theme, and their buttons carry text only.
#include "skinstyle.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include "discfixture.h"
#include "qtdialogservice.h"

namespace qm::test {
namespace {

using skin::ChooseIconTheme;
using skin::SkinStyle;

// An icon theme `name` in `root` with one 32-pixel red icon per name given.
void WriteTheme(const QString& root, const QString& name, const QStringList& icons) {
  const QString folder = root + QLatin1Char('/') + name;
  // QFile does not create folders, so the whole path has to exist before the index and the icons
  // are written.
  QDir().mkpath(folder + QStringLiteral("/32x32/status"));
  QFile index(folder + QStringLiteral("/index.theme"));
  // A failed ASSERT here leaves only this helper; the calling test carries on.
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  // Qt recognises a folder as a theme by its index.theme. The index lists the one subfolder that
  // holds icons and gives its size as 32, matching the images below.
  index.write("[Icon Theme]\nName=" + name.toUtf8() +
              "\nDirectories=32x32/status\n\n[32x32/status]\nSize=32\nType=Fixed\n");
  // One solid colour lets a test tell a fixture icon from a built-in one by sampling a single
  // pixel.
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  for (const QString& icon : icons)
    ASSERT_TRUE(
        red.save(folder + QStringLiteral("/32x32/status/") + icon + QStringLiteral(".png")));
}

// Installs a fixture theme for the life of the object, then puts the application's back.
class ScopedTheme {
 public:
  // The initialisers read the old paths and name before the body replaces them. Both settings
  // belong to the whole process, so without the restore in the destructor later tests would look
  // for icons in a deleted folder.
  ScopedTheme(const QString& root, const QString& name)
      : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()) {
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName(name);
  }
  ~ScopedTheme() {
    QIcon::setThemeSearchPaths(m_paths);
    QIcon::setThemeName(m_name);
  }

 private:
  QStringList m_paths;
  QString m_name;
};

TEST(ChooseIconTheme, TakesTheDesktopsThenGtksThenAdwaita) {
  TempDir dir;
  const QString themes = QString::fromStdString(dir.File("icons"));
  const QString bare = QString::fromStdString(dir.File("bare"));
  // No icons are needed here: the index alone makes a theme count as installed.
  WriteTheme(themes, QStringLiteral("Fixture"), {});
  WriteTheme(themes, QStringLiteral("Adwaita"), {});
  QDir().mkpath(bare);
  const QString gtk = QString::fromStdString(dir.File("settings.ini"));
  QFile file(gtk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Settings]\ngtk-icon-theme-name=Fixture\n");
  // Closing flushes the text to disk, since ChooseIconTheme reads the file through its path while
  // this object is still in scope.
  file.close();
  const QString missing = QString::fromStdString(dir.File("none.ini"));
  struct Case {
    const char* name;
    QString desktop, gtkFile, path, expected;
  };
  // The first row expects "breeze" although no such theme was written, so the desktop's own choice
  // is taken without a check that it is in the search path. The GTK name is checked: the last row
  // reads "Fixture" from the settings, finds neither it nor Adwaita under the bare folder, and
  // yields an empty name.
  const Case cases[] = {
      {"the desktop's own", QStringLiteral("breeze"), gtk, themes, QStringLiteral("breeze")},
      {"no desktop theme: GTK's", QString(), gtk, themes, QStringLiteral("Fixture")},
      {"only hicolor: GTK's", QStringLiteral("hicolor"), gtk, themes, QStringLiteral("Fixture")},
      {"no GTK settings: Adwaita", QStringLiteral("hicolor"), missing, themes,
       QStringLiteral("Adwaita")},
      {"GTK's theme not installed, nor Adwaita: none", QString(), gtk, bare, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseIconTheme(c.desktop, c.gtkFile, {c.path}), c.expected);
  }
}

TEST(SkinStyle, DialogIconsComeFromTheThemeAndButtonsHaveNone) {
  TempDir dir;
  const QString themes = QString::fromStdString(dir.File("icons"));
  WriteTheme(themes, QStringLiteral("Fixture"),
             {QStringLiteral("dialog-information"), QStringLiteral("dialog-question"),
              QStringLiteral("dialog-warning"), QStringLiteral("dialog-error"),
              QStringLiteral("go-up"), QStringLiteral("folder-new")});
  const ScopedTheme theme(themes, QStringLiteral("Fixture"));
  SkinStyle style;
  // Six standard icons for the six files written above, so each must find its own file for the
  // pixel check to pass.
  for (QStyle::StandardPixmap icon :
       {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_FileDialogToParent,
        QStyle::SP_FileDialogNewFolder}) {
    SCOPED_TRACE(icon);
    // Asking for 32 pixels matches the theme's fixed size, so pixel (16, 16) is the middle of the
    // image.
    const QImage shown = style.standardIcon(icon, nullptr, nullptr).pixmap(32).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(Qt::red));
  }
  for (QStyle::StandardPixmap button : {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
                                        QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton})
    EXPECT_TRUE(style.standardIcon(button, nullptr, nullptr).isNull()) << button;
  EXPECT_EQ(style.styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, nullptr, nullptr),
            0);
  // An icon the theme lacks still shows the style's own.
  EXPECT_FALSE(style.standardIcon(QStyle::SP_ArrowBack, nullptr, nullptr).isNull());
}

TEST(SkinStyle, AMessageBoxShowsTheThemesIconAndPlainButtons) {
  TempDir dir;
  const QString themes = QString::fromStdString(dir.File("icons"));
  WriteTheme(themes, QStringLiteral("Fixture"), {QStringLiteral("dialog-question")});
  const ScopedTheme theme(themes, QStringLiteral("Fixture"));
  // QApplication takes ownership of the style, so nothing here deletes it.
  QApplication::setStyle(new SkinStyle);
  QImage icon;
  // Starts at -1 so that a callback that never ran, or found no box, cannot pass for a box with no
  // button icons.
  int buttonsWithIcons = -1;
  // Queued before the blocking MessageBox call below, whose own event loop then runs it while the
  // box is open. Capturing locals by reference works because the test is still inside that call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Everything is read before the click, because the click closes the box and ends the call that
    // owns it.
    icon = box->iconPixmap().toImage();
    buttonsWithIcons = 0;
    for (QAbstractButton* button : box->buttons())
      if (!button->icon().isNull()) ++buttonsWithIcons;
    box->button(QMessageBox::No)->click();
  });
  QtDialogService service;
  EXPECT_EQ(service.MessageBox(nullptr, QStringLiteral("Save them now?"), QStringLiteral("Unsaved"),
                               DlgIcon::Question, DlgButtons::YesNo),
            DlgAnswer::No);
  ASSERT_FALSE(icon.isNull());
  // The middle is worked out from the image, as the box's icon size is chosen by the style and
  // need not be 32.
  EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::red));
  EXPECT_EQ(buttonsWithIcons, 0);
}

}  // namespace
}  // namespace qm::test
