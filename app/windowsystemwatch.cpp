/*
 * Listens to the native X11 events of the main window and turns three of them into calls on it: a
 * close request during a ripping job, the loss of the window and a change in how far it is
 * covered. The constructor hooks the filter into the application and the destructor takes it out.
 * The X11 set-up waits for the first event that finds the window visible; until it has run, close
 * requests simply pass on to Qt.
 */
#include "windowsystemwatch.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "applog.h"
#include "frmmain.h"
#include "mainstate.h"

namespace qm {
namespace {

constexpr uint8_t kEventCodeMask = 0x7f;  // the top bit marks events sent by other clients

xcb_connection_t* Connection() {
  // Null without an application object or on a platform other than X11; PrepareX11 then does
  // nothing more.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  // The 1 asks only for an atom that already exists. An unknown name therefore gives 0, the same
  // value as a failed request, and callers read 0 as "not known". The call waits for the server's
  // answer.
  const auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return 0;
  const uint32_t atom = reply->atom;
  free(reply);
  return atom;
}

}  // namespace

WindowSystemWatch::WindowSystemWatch(frmMain& window) : m_window(window) {
  if (QCoreApplication::instance()) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
  }
}

WindowSystemWatch::~WindowSystemWatch() {
  // The application may be gone before this object, so it is looked up again.
  if (m_installed && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowSystemWatch::PrepareX11() {
  // Set before anything can fail, so the filter does not repeat these round trips for every event.
  m_prepared = true;
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  if (m_deleteWindow == 0) m_deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
  // Add visibility changes to the events Qt selected on the window, keeping Qt's own.
  const auto window = static_cast<xcb_window_t>(m_window.winId());
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  if (!attributes) return;
  // The server replaces a client's whole mask instead of adding to it; without Qt's own bits the
  // window would stop getting its other events.
  const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  free(attributes);
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  // xcb buffers requests, so without the flush the change could wait for some later one.
  xcb_flush(connection);
}

// Returning true consumes the event; false lets Qt handle it as usual.
bool WindowSystemWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  // Asking for winId() too early would force the native window into being, so events before its
  // creation are passed on.
  if (!m_window.testAttribute(Qt::WA_WState_Created)) return false;
  if (!m_prepared && m_window.isVisible()) PrepareX11();
  const auto window = static_cast<uint32_t>(m_window.winId());
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // A close request sent by a window manager carries the top bit: 161 & 0x7f gives 33,
  // XCB_CLIENT_MESSAGE.
  switch (event->response_type & kEventCodeMask) {
    case XCB_CLIENT_MESSAGE: {
      const auto* e = static_cast<const xcb_client_message_event_t*>(message);
      if (e->window != window || e->format != 32 || m_deleteWindow == 0) return false;
      // The first data word names the protocol, so other protocol messages go on to Qt. Outside a
      // job Qt's normal close handling is enough.
      if (e->data.data32[0] != m_deleteWindow || !m_window.Parts().RippingActive()) return false;
      // Qt drops a close of a window that a modal dialog blocks; a job's close is asked here.
      qCInfo(lcApp) << "close requested during a ripping job";
      m_window.close();
      // Consumed, so that Qt does not act on the same request a second time.
      return true;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* e = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (e->window != window) return false;
      m_window.WindowLost();
      return true;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* e = static_cast<const xcb_visibility_notify_event_t*>(message);
      if (e->window != window) return false;
      // Only a wholly hidden window counts as covered; a partly hidden one does not.
      m_window.SetCovered(e->state == XCB_VISIBILITY_FULLY_OBSCURED);
      return false;
    }
    default: return false;
  }
}

}  // namespace qm
