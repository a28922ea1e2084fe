/*
 * Each fake puts itself on the bus in its constructor and takes itself off in its destructor,
 * through its own handle to the connection. QtDBus turns incoming calls into calls of the slots,
 * under the interface name given in the class info, and the slots record what they got in members
 * that tests read directly. Methods that are not slots, such as Held or InvokeAction, are for the
 * test alone and cannot be reached over the bus.
 */
#include "fakeservices.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>

namespace qm::test {
namespace {

void Serve(QDBusConnection& bus, const char* service, const char* path, QObject* object) {
  // The object is registered before the name, so a client that sees the name appear already finds
  // the object behind it.
  bus.registerObject(QString::fromLatin1(path), object, QDBusConnection::ExportAllSlots);
  bus.registerService(QString::fromLatin1(service));
}

void Unserve(QDBusConnection& bus, const char* service, const char* path) {
  bus.unregisterObject(QString::fromLatin1(path));
  bus.unregisterService(QString::fromLatin1(service));
}

}  // namespace

FakeLogind::FakeLogind(QDBusConnection bus) : m_bus(std::move(bus)) {
  Serve(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1", this);
}

FakeLogind::~FakeLogind() {
  Unserve(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1");
  for (int fd : m_readEnds) ::close(fd);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString& what, const QString& who,
                                            const QString& why, const QString& mode) {
  calls << (QStringList{what, who, why, mode}.join(QLatin1Char('|')));
  int ends[2];
  // Non-blocking, because Held reads from a pipe that nobody writes to and would otherwise hang
  // while the lock is held.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};
  m_readEnds.push_back(ends[0]);
  // The reply carries its own copy of the write end; the caller's is then the only one.
  QDBusUnixFileDescriptor handed(ends[1]);
  ::close(ends[1]);
  return handed;
}

// Call 0 has the first pipe, call 1 the second; an index past the last pipe counts as not held.
bool FakeLogind::Held(size_t i) const {
  char byte;
  // End of file once every write end is closed; EAGAIN while one is open.
  return i < m_readEnds.size() && ::read(m_readEnds[i], &byte, 1) < 0 && errno == EAGAIN;
}

size_t FakeLogind::HeldCount() const {
  size_t held = 0;
  for (size_t i = 0; i < m_readEnds.size(); ++i) held += Held(i) ? 1 : 0;
  return held;
}

FakePortal::FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {
  Serve(m_bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", this);
}

FakePortal::~FakePortal() {
  // The requests have no parent and belong to this object, so pointers to them end here. The paths
  // are rebuilt from the index just as Inhibit made them, and each is unregistered before its
  // object is deleted.
  for (size_t i = 0; i < requests.size(); ++i) {
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop/request/t%1").arg(i));
    delete requests[i];
  }
  Unserve(m_bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop");
}

QDBusObjectPath FakePortal::Inhibit(const QString&, uint f, const QVariantMap& options) {
  // The number is the request's place in the list, t0 for the first. Closed requests stay in the
  // list, so no path comes up twice and their count of Close calls can still be read.
  const QString path =
      QStringLiteral("/org/freedesktop/portal/desktop/request/t%1").arg(requests.size());
  auto* request = new FakePortalRequest;
  m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
  requests.push_back(request);
  flags.push_back(f);
  reasons.push_back(options.value(QStringLiteral("reason")).toString());
  return QDBusObjectPath(path);
}

FakeScreenSaver::FakeScreenSaver(QDBusConnection bus) : m_bus(std::move(bus)) {
  Serve(m_bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", this);
}

FakeScreenSaver::~FakeScreenSaver() {
  Unserve(m_bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
}

uint FakeScreenSaver::Inhibit(const QString&, const QString&) {
  // Cookies run 41, 42, 43 and so on, so each is distinct and none is 0.
  inhibited.push_back(uint(inhibited.size()) + 41);
  return inhibited.back();
}

void FakeScreenSaver::UnInhibit(uint cookie) {
  // Recorded as it comes, without a look at the cookies handed out, so a test can notice a wrong
  // or repeated one.
  uninhibited.push_back(cookie);
}

FakeNotifications::FakeNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {
  Serve(m_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", this);
}

FakeNotifications::~FakeNotifications() {
  Unserve(m_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications");
}

uint FakeNotifications::Notify(const QString& app, uint, const QString&, const QString& summary,
                               const QString& body, const QStringList& actions,
                               const QVariantMap& hints, int) {
  notes.push_back({app, summary, body, actions, hints});
  // The id is the note's index plus one: the first note gets 1 and is notes[0]. A call that means
  // to replace a note is added as a new one too, with a new id.
  return uint(notes.size());
}

// The id is sent without checking that such a note exists. Its type must stay uint, as it decides
// the signal's signature and a listener is matched by that.
void FakeNotifications::InvokeAction(uint id, const QString& action) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                   QStringLiteral("org.freedesktop.Notifications"),
                                                   QStringLiteral("ActionInvoked"));
  signal << id << action;
  m_bus.send(signal);
}

}  // namespace qm::test
