// Keeps the skin movie's host from opening a context menu: for the life of the window, a
// right-button press, the context-menu key and a context-menu request reach the host as nothing;
// every other event reaches it unchanged.
#pragma once

#include <QPointer>
#include <QWidget>

class QEvent;

namespace qm {

// The first direct child of mainWindow, from the top of the stacking order down, whose
// lower-cased object name contains "macromediaflashplayer"; null after the last child.
QWidget* FindMovieWindow(QWidget* mainWindow);

// The hook of one main window.
class MenuHook {
 public:
  // Finds the movie host and installs the hook on it; without a host, nothing happens.
  void Start(QWidget* mainWindow);
  // Finds the movie host again and removes the hook from it.
  void Stop(QWidget* mainWindow);
  // The movie host as last found by the window search.
  QWidget* HookedWindow() const { return m_hooked; }
  // The window whose own event handling takes what the hook lets through: set when the hook is
  // installed and kept after it is removed; null while the hook was never installed.
  QWidget* PreviousWndProc() const { return m_previous; }

 private:
  void Hook(QWidget* window, bool on);

  QPointer<QWidget> m_hooked;
  QPointer<QWidget> m_previous;
};

// True when the event must not reach the window.
bool HookWndProc(QObject* window, QEvent* event);

}  // namespace qm
