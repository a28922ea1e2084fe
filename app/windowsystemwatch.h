// Watches the X11 events of the main window that Qt does not pass on: a close asked for while a
// modal dialog blocks the window (Qt drops it), the window destroyed by another program, and the
// window wholly covered by others. Does nothing on other platforms.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace qm {

class frmMain;

class WindowSystemWatch : public QAbstractNativeEventFilter {
 public:
  explicit WindowSystemWatch(frmMain& window);
  ~WindowSystemWatch() override;
  WindowSystemWatch(const WindowSystemWatch&) = delete;
  WindowSystemWatch& operator=(const WindowSystemWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // The atom of WM_DELETE_WINDOW as the X server names it; 0 until known.
  void SetDeleteWindowAtom(uint32_t atom) { m_deleteWindow = atom; }

 private:
  // Asks the X server to report when the window is covered, and learns the atoms used.
  void PrepareX11();

  frmMain& m_window;
  uint32_t m_deleteWindow = 0;
  bool m_prepared = false;
  bool m_installed = false;
};

}  // namespace qm
