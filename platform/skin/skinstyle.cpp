/*
 * Supplies dialog icons from the desktop's icon theme and keeps dialog buttons free of pictures.
 * When the toolkit asks SkinStyle for a standard icon, ThemeIconName maps the enum to a theme name
 * through the table here, and QIcon looks that name up in the current theme, with the base style
 * as the fallback. UseDesktopIconTheme sets that current theme from what ChooseIconTheme picks;
 * the style itself keeps no state.
 */
#include "skinstyle.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>

namespace qm::skin {
namespace {

struct Named {
  QStyle::StandardPixmap icon;
  const char* name;
};

// Freedesktop names of the icons that message boxes and the folder chooser ask for.
constexpr Named kThemeNames[] = {
    {QStyle::SP_MessageBoxInformation, "dialog-information"},
    {QStyle::SP_MessageBoxWarning, "dialog-warning"},
    {QStyle::SP_MessageBoxCritical, "dialog-error"},
    {QStyle::SP_MessageBoxQuestion, "dialog-question"},
    {QStyle::SP_ArrowBack, "go-previous"},
    {QStyle::SP_ArrowLeft, "go-previous"},
    {QStyle::SP_ArrowForward, "go-next"},
    {QStyle::SP_ArrowRight, "go-next"},
    {QStyle::SP_ArrowUp, "go-up"},
    {QStyle::SP_ArrowDown, "go-down"},
    {QStyle::SP_FileDialogToParent, "go-up"},
    {QStyle::SP_FileDialogNewFolder, "folder-new"},
    {QStyle::SP_ComputerIcon, "computer"},
    {QStyle::SP_DesktopIcon, "user-desktop"},
    {QStyle::SP_DirHomeIcon, "user-home"},
    {QStyle::SP_DirIcon, "folder"},
    {QStyle::SP_DirClosedIcon, "folder"},
    {QStyle::SP_DirOpenIcon, "folder-open"},
    {QStyle::SP_DriveHDIcon, "drive-harddisk"},
    {QStyle::SP_DriveCDIcon, "media-optical"},
    {QStyle::SP_DriveDVDIcon, "media-optical"},
    {QStyle::SP_FileIcon, "text-x-generic"},
    {QStyle::SP_TrashIcon, "user-trash"},
};

// Values not listed here go on to the theme lookup, so a further button icon must be added to this
// switch to be blanked.
bool IsDialogButtonIcon(QStyle::StandardPixmap icon) {
  switch (icon) {
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogYesButton:
    case QStyle::SP_DialogNoButton:
    case QStyle::SP_DialogOpenButton:
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_DialogSaveButton:
    case QStyle::SP_DialogApplyButton:
    case QStyle::SP_DialogResetButton:
    case QStyle::SP_DialogDiscardButton:
    case QStyle::SP_DialogHelpButton: return true;
    default: return false;
  }
}

// A theme counts as installed when a search path holds its folder with an index.theme inside; the
// folder alone is not enough.
bool ThemeInstalled(const QString& theme, const QStringList& searchPaths) {
  for (const QString& path : searchPaths)
    if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
      return true;
  return false;
}

}  // namespace

SkinStyle::SkinStyle() : QProxyStyle() {}

QIcon SkinStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                              const QWidget* widget) const {
  // Buttons show their text alone; the toolkit's green ticks and red crosses are not the desktop's.
  if (IsDialogButtonIcon(icon)) return QIcon();
  const QString name = ThemeIconName(icon);
  if (!name.isEmpty()) {
    // The result is null when the current theme lacks the name, and the base style's icon is then
    // used.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) return themed;
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
  // QDialogButtonBox asks this hint before giving its standard buttons icons; the null icons from
  // standardIcon cover code that asks the style directly.
  if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QString ThemeIconName(QStyle::StandardPixmap icon) {
  for (const Named& named : kThemeNames)
    if (named.icon == icon) return QString::fromLatin1(named.name);
  return {};
}

QString ChooseIconTheme(const QString& desktopTheme, const QString& gtkSettingsFile,
                        const QStringList& searchPaths) {
  // The desktop's own choice is returned without a look at the disk, while the two later
  // candidates must be found in searchPaths.
  if (!desktopTheme.isEmpty() && desktopTheme != QLatin1String("hicolor")) return desktopTheme;
  if (QFileInfo::exists(gtkSettingsFile)) {
    const QSettings gtk(gtkSettingsFile, QSettings::IniFormat);
    // QSettings addresses INI values as section/key, so this reads gtk-icon-theme-name under
    // [Settings]; a missing key gives an empty string and leads to the fallback.
    const QString named = gtk.value(QStringLiteral("Settings/gtk-icon-theme-name")).toString();
    if (!named.isEmpty() && ThemeInstalled(named, searchPaths)) return named;
  }
  const QString fallback = QStringLiteral("Adwaita");
  return ThemeInstalled(fallback, searchPaths) ? fallback : QString();
}

void UseDesktopIconTheme() {
  const QString gtkSettings =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
      QStringLiteral("/gtk-3.0/settings.ini");
  const QString theme = ChooseIconTheme(QIcon::themeName(), gtkSettings, QIcon::themeSearchPaths());
  // An empty choice leaves Qt's current theme in place.
  if (!theme.isEmpty() && theme != QIcon::themeName()) QIcon::setThemeName(theme);
}

}  // namespace qm::skin
