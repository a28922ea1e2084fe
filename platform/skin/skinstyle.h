// The style under the skin's style sheet. Dialogs (message boxes, the folder chooser) show the
// desktop icon theme's icons instead of the toolkit's built-in bitmaps, and their buttons carry
// text only, as the desktop's own dialogs do.
#pragma once

#include <QProxyStyle>
#include <QString>
#include <QStringList>

namespace qm::skin {

class SkinStyle : public QProxyStyle {
  Q_OBJECT

 public:
  SkinStyle();

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
};

// The icon theme's name for a standard icon of the dialogs; empty where the theme has none.
QString ThemeIconName(QStyle::StandardPixmap icon);

// Which icon theme the dialogs use: the one the desktop names, unless it names none or only the
// bare "hicolor"; else the one of GTK's settings file (what a desktop without its own settings
// service, such as a lone window manager, is set up with); else "Adwaita" when it is installed
// in one of `searchPaths`. Empty when there is none of these.
QString ChooseIconTheme(const QString& desktopTheme, const QString& gtkSettingsFile,
                        const QStringList& searchPaths);

// Chooses the icon theme as above for this user and makes it the application's.
void UseDesktopIconTheme();

}  // namespace qm::skin
