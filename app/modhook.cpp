/*
 * An event filter shared by the whole program drops the events that would open a context menu on
 * the movie host. Start and Stop each search for the host afresh, and Hook then adds or removes
 * the filter. While it is installed, Qt passes the host's events through HookWndProc, where true
 * ends delivery.
 */
#include "modhook.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace qm {

namespace {

// Must stay lower case: it is compared with a lower-cased object name.
const QString kMovieClass = QStringLiteral("macromediaflashplayer");

class HookFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override { return HookWndProc(watched, event); }
};

// One filter for the program, as there is one movie window.
HookFilter& Filter() {
  static HookFilter filter;
  return filter;
}

}  // namespace

QWidget* FindMovieWindow(QWidget* mainWindow) {
  if (!mainWindow) return nullptr;
  const QObjectList& children = mainWindow->children();
  // children() lists widgets from the bottom of the stack to the top.
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* widget = qobject_cast<QWidget*>(*it);
    // Non-widget children cast to null; isWindow() passes over child dialogs and other top-level
    // windows.
    if (widget && !widget->isWindow() && widget->objectName().toLower().contains(kMovieClass))
      return widget;
  }
  return nullptr;
}

void MenuHook::Start(QWidget* mainWindow) {
  m_hooked = FindMovieWindow(mainWindow);
  if (m_hooked) Hook(m_hooked, true);
}

void MenuHook::Stop(QWidget* mainWindow) {
  m_hooked = FindMovieWindow(mainWindow);
  if (m_hooked) Hook(m_hooked, false);
}

void MenuHook::Hook(QWidget* window, bool on) {
  if (on) {
    // Qt keeps one entry per filter, so a repeated Start does not filter twice.
    window->installEventFilter(&Filter());
    // Marks that a hook was installed; without it, Stop removes nothing.
    m_previous = window;
  } else if (m_previous) {
    window->removeEventFilter(&Filter());
  }
}

bool HookWndProc(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu;
    case QEvent::MouseButtonPress:
      return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

}  // namespace qm
