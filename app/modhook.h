// Keeps the skin movie's host from opening a context menu: for the life of the window, a
// right-button press, the context-menu key and a context-menu request reach the host as nothing;
// every other event reaches it unchanged.
#pragma once

#include <QPointer>
#include <QWidget>

class QEvent;

namespace qm {

// The movie host as last found by the window search.
extern QPointer<QWidget> HookedWindow;
// The window whose own event handling takes what the hook lets through: set when the hook is
// installed and kept after it is removed; null while the hook was never installed.
extern QPointer<QWidget> PreviousWndProc;

// The first direct child of mainWindow, from the top of the stacking order down, whose
// lower-cased object name contains "macromediaflashplayer"; null after the last child.
QWidget* FindMovieWindow(QWidget* mainWindow);

// Finds the movie host and installs the hook on it; without a host, nothing happens.
void StartHook(QWidget* mainWindow);
// Finds the movie host again and removes the hook from it.
void StopHook(QWidget* mainWindow);
void HookWindow(QWidget* window, bool on);
// True when the event must not reach the window.
bool HookWndProc(QObject* window, QEvent* event);

}  // namespace qm
