/*
 * Gathers skin settings and widgets first and puts them on later. The setup calls, the file loader
 * and the registration methods just store what they are given; ApplySkin() then needs a loaded
 * file, marks each registered widget with dynamic properties, and gives the widgets and the whole
 * application the same style sheet. A call that fails returns false with a text and leaves the
 * stored state as it was.
 */
#include "skinengine.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include "skinstyle.h"

namespace qm::skin {

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x16, 0x1b, 0x25), base(0x0f, 0x13, 0x1b), text(0xe8, 0xec, 0xf4);
  const QColor button(0x1e, 0x25, 0x33), accent(0x3e, 0xe0, 0xc5), dim(0x9a, 0xa3, 0xb5);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, QColor(0x13, 0x18, 0x22));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(0x1f, 0x42, 0x50));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, button);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, dim);
  p.setColor(QPalette::Link, accent);
  // Must follow the calls above: setColor() without a group writes all groups, so it would
  // overwrite these disabled colours.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, dim);
  return p;
}
namespace {

// The application's style, set once: a second window reuses it.
QPointer<SkinStyle> g_style;

// Lets a caller report and return in one statement; a null error drops the text.
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

SkinEngine::SkinEngine() = default;
SkinEngine::~SkinEngine() = default;

bool SkinEngine::SkinSetupA(int scheme, QString* error) {
  // ApplySkin() turns 2 into "dark" and 1 into "light".
  if (scheme != 1 && scheme != 2)
    return Fail(error, QStringLiteral("Unknown skin colour scheme %1").arg(scheme));
  m_scheme = scheme;
  return true;
}

bool SkinEngine::SkinSetupB(int framed, QString* error) {
  if (framed != 0 && framed != 1)
    return Fail(error, QStringLiteral("Unknown skin frame setting %1").arg(framed));
  m_framed = framed == 1;
  return true;
}

bool SkinEngine::LoadSkinFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return Fail(error,
                QStringLiteral("Cannot open the skin file %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Fail(error,
                QStringLiteral("Cannot read the skin file %1: %2").arg(path, file.errorString()));
  // Stored after the read has succeeded, so a failed load keeps the sheet loaded before it.
  m_styleSheet = QString::fromUtf8(bytes);
  m_loaded = true;
  return true;
}

bool SkinEngine::Register(QWidget* widget, const QString& kind, QString* error) {
  if (!widget) return Fail(error, QStringLiteral("Object required: no window to skin"));
  // Registering a widget again changes its kind in place: kind 1 and then kind 2 leave one entry
  // holding "2".
  for (Registered& r : m_registered) {
    if (r.widget == widget) {
      r.kind = kind;
      return true;
    }
  }
  m_registered.push_back({widget, kind});
  return true;
}

bool SkinEngine::SkinWindow(QWidget* window, int kind, QString* error) {
  if (kind != 1 && kind != 2)
    return Fail(error, QStringLiteral("Unknown window kind %1").arg(kind));
  // Window kinds become the texts "1" and "2", sharing one property with the "list" of list views.
  return Register(window, QString::number(kind), error);
}

bool SkinEngine::SkinListView(QWidget* list, int style, QString* error) {
  if (style != 0) return Fail(error, QStringLiteral("Unknown list style %1").arg(style));
  return Register(list, QStringLiteral("list"), error);
}

bool SkinEngine::ApplySkin(QString* error) {
  if (!m_loaded) return Fail(error, QStringLiteral("No skin file has been loaded"));
  const QString scheme = m_scheme == 2 ? QStringLiteral("dark") : QStringLiteral("light");
  for (const Registered& r : m_registered) {
    if (!r.widget) continue;  // a registered widget that is gone needs no look
    // The properties are set before the sheet so that its selectors are matched against the new
    // values.
    r.widget->setProperty(kKindProperty, r.kind);
    r.widget->setProperty(kSchemeProperty, scheme);
    r.widget->setProperty("skinFramed", m_framed);
    r.widget->setStyleSheet(m_styleSheet);
    // Dynamic properties take part in selectors only after a re-polish.
    r.widget->style()->unpolish(r.widget);
    r.widget->style()->polish(r.widget);
  }
  // Message boxes, the ripping dialog and the folder chooser wear the same look.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // setStyle() hands the style over to the application, so nothing here deletes it. The QPointer
    // becomes null if the style is destroyed, and the next call then makes a new one.
    if (!g_style) {
      UseDesktopIconTheme();
      g_style = new SkinStyle;
      QApplication::setStyle(g_style);
    }
    if (m_scheme == 2) QApplication::setPalette(DarkPalette());
    app->setStyleSheet(m_styleSheet);
  }
  // Also reached without a QApplication, in which case the registered widgets alone have been
  // given the skin.
  m_applied = true;
  return true;
}

}  // namespace qm::skin
