/*
 * Takes a lock against sleep from the first service that grants one and gives it back in the way
 * that service expects. m_via says which of m_fd, m_handle and m_cookie carries the lock, and
 * Release picks its call by it, so the three helpers set it last, once the reply has proved
 * usable. Each call waits at most 3 seconds; three silent services can therefore hold Take up for
 * about 9.
 */
#include "sleepinhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <cstdio>
#include <utility>

#include "desktopbuses.h"
#include "desktoplog.h"

namespace qm::desktop {
namespace {

// A service that does not answer soon must not hold the rip back.
constexpr int kCallTimeoutMs = 3000;
// The portal's flags: suspending and idling.
constexpr uint kPortalSuspend = 4;
// The portal's call gets both flags in one number: 4 | 8 = 12.
constexpr uint kPortalIdle = 8;

// BlockWithGui runs an event loop while waiting, so the window keeps painting, but other handlers
// may also run before this returns.
QDBusMessage Call(const QDBusConnection& bus, const char* service, const QString& path,
                  const char* interface, const char* method, const QVariantList& args) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(service), path,
                                     QString::fromLatin1(interface), QString::fromLatin1(method));
  call.setArguments(args);
  return bus.call(call, QDBus::BlockWithGui, kCallTimeoutMs);
}

// The helpers read the reply's first argument right after this, so an empty reply must count as a
// refusal just like an error or a timeout.
bool Answered(const QDBusMessage& reply, const char* what) {
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) return true;
  qCInfo(lcDesktop) << what << "gave no inhibitor:" << reply.errorMessage();
  return false;
}

}  // namespace

SleepInhibitor::~SleepInhibitor() {
  Release();
}

// The members start at their defaults, so the Release inside the assignment finds no lock to give
// back.
SleepInhibitor::SleepInhibitor(SleepInhibitor&& other) noexcept {
  *this = std::move(other);
}

SleepInhibitor& SleepInhibitor::operator=(SleepInhibitor&& other) noexcept {
  if (this == &other) return *this;
  // The lock held so far must be given back before its handle or cookie is overwritten, or nothing
  // could release it later.
  Release();
  // With Via::None the source's destructor makes no release call, so the lock has one owner at a
  // time.
  m_via = std::exchange(other.m_via, Via::None);
  m_bus = std::move(other.m_bus);
  m_fd = std::exchange(other.m_fd, QDBusUnixFileDescriptor());
  m_handle = std::exchange(other.m_handle, QString());
  m_cookie = std::exchange(other.m_cookie, 0u);
  return *this;
}

SleepInhibitor SleepInhibitor::Take(const QString& why, const QDBusConnection& system,
                                    const QDBusConnection& session) {
  // A helper that fails leaves this object unchanged, so the next can be tried on it; if all fail
  // it is returned with Via::None.
  SleepInhibitor lock;
  if (system.isConnected() && lock.TakeLogind(why, system)) return lock;
  if (!session.isConnected()) return lock;
  if (lock.TakePortal(why, session) || lock.TakeScreenSaver(why, session)) return lock;
  return lock;
}

SleepInhibitor SleepInhibitor::Take(const QString& why) {
  const DesktopBuses buses = DesktopBuses::Program();
  return Take(why, buses.system, buses.session);
}

bool SleepInhibitor::TakeLogind(const QString& why, const QDBusConnection& system) {
  // Mode "block" holds sleep off for as long as the lock lasts, where logind's "delay" would
  // merely postpone it for a short time.
  const QDBusMessage reply = Call(
      system, "org.freedesktop.login1", QStringLiteral("/org/freedesktop/login1"),
      "org.freedesktop.login1.Manager", "Inhibit",
      {QStringLiteral("sleep:idle"), QStringLiteral("Quillmere"), why, QStringLiteral("block")});
  if (!Answered(reply, "logind")) return false;
  const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
  // A reply without a usable descriptor holds no lock, so it counts as a refusal and Take moves on
  // to the session bus.
  if (!fd.isValid()) return false;
  m_fd = fd;
  m_via = Via::Logind;
  return true;
}

bool SleepInhibitor::TakePortal(const QString& why, const QDBusConnection& session) {
  const QVariantMap options{{QStringLiteral("reason"), why}};
  const QDBusMessage reply =
      Call(session, "org.freedesktop.portal.Desktop",
           QStringLiteral("/org/freedesktop/portal/desktop"), "org.freedesktop.portal.Inhibit",
           "Inhibit", {QString(), QVariant::fromValue(kPortalSuspend | kPortalIdle), options});
  if (!Answered(reply, "the desktop portal")) return false;
  m_handle = qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
  // Kept because the release must go out on the connection that took the lock: the services tie it
  // to that caller.
  m_bus = session;
  m_via = Via::Portal;
  return true;
}

bool SleepInhibitor::TakeScreenSaver(const QString& why, const QDBusConnection& session) {
  const QDBusMessage reply =
      Call(session, "org.freedesktop.ScreenSaver", QStringLiteral("/org/freedesktop/ScreenSaver"),
           "org.freedesktop.ScreenSaver", "Inhibit", {QStringLiteral("Quillmere"), why});
  if (!Answered(reply, "the screensaver")) return false;
  m_cookie = reply.arguments().first().toUInt();
  m_bus = session;
  m_via = Via::ScreenSaver;
  return true;
}

void SleepInhibitor::Release() {
  // Cleared first, so a later Release, such as the destructor's after an explicit one, makes no
  // second call.
  const Via via = std::exchange(m_via, Via::None);
  if (via == Via::Portal && m_bus) {
    const QDBusMessage reply = Call(*m_bus, "org.freedesktop.portal.Desktop", m_handle,
                                    "org.freedesktop.portal.Request", "Close", {});
    // A failed release is logged and no more; the members below are reset all the same.
    if (reply.type() == QDBusMessage::ErrorMessage)
      qCWarning(lcDesktop) << "the portal's inhibitor was not closed:" << reply.errorMessage();
  } else if (via == Via::ScreenSaver && m_bus) {
    const QDBusMessage reply =
        Call(*m_bus, "org.freedesktop.ScreenSaver", QStringLiteral("/org/freedesktop/ScreenSaver"),
             "org.freedesktop.ScreenSaver", "UnInhibit", {QVariant::fromValue(m_cookie)});
    if (reply.type() == QDBusMessage::ErrorMessage)
      qCWarning(lcDesktop) << "the screensaver's inhibitor was not released:"
                           << reply.errorMessage();
  }
  // logind's lock ends when its descriptor closes.
  m_fd = QDBusUnixFileDescriptor();
  // Back to the default state, from which the object can be assigned a new lock.
  m_handle.clear();
  m_cookie = 0;
  m_bus.reset();
}

// The caller must keep the result for the whole rip, since dropping it releases the lock at once.
SleepInhibitor InhibitSleepForRip(bool skip) {
  if (skip) return {};
  SleepInhibitor lock = SleepInhibitor::Take(QStringLiteral("Ripping a CD"));
  // Having no lock is no error: the warning is printed and the rip can go on with an empty
  // inhibitor.
  if (lock.Held() == SleepInhibitor::Via::None)
    std::fputs(
        "warning: nothing keeps the machine from sleeping during this rip (no inhibitor on "
        "the D-Bus system or session bus)\n",
        stderr);
  return lock;
}

}  // namespace qm::desktop
