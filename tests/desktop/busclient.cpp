/*
 * Calls go out asynchronously and the events of this thread keep running until the answer is in,
 * because a service on the same thread could not answer a blocking call. Property reads are built
 * on that call, and SignalLog stores signals in the order they arrive, which they do only while
 * events are handled.
 */
#include "busclient.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <chrono>

#include "waiting.h"

namespace qm::test {

QDBusMessage CallAndWait(QDBusConnection& bus, const QString& service, const QString& path,
                         const QString& interface, const QString& method,
                         const QVariantList& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(args);
  QDBusPendingCall pending = bus.asyncCall(call);
  WaitWithEvents([&] { return pending.isFinished(); }, std::chrono::seconds(10));
  return pending.reply();
}

// QtDBus leaves a map nested in a variant marshalled as a QDBusArgument, which has to be cast; a
// value that is already a map takes the second way, and one that is no map gives an empty one.
QVariantMap AsMap(const QVariant& value) {
  if (value.canConvert<QDBusArgument>())
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
  return value.toMap();
}

QVariant GetProperty(QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name) {
  const QDBusMessage reply =
      CallAndWait(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("Get"), {interface, name});
  // An error, a missing answer or an empty reply all give an invalid QVariant.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().value<QDBusVariant>().variant();
}

void SignalLog::Listen(QDBusConnection& bus, const QString& service, const QString& path) {
  bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
              QStringLiteral("PropertiesChanged"), this,
              SLOT(OnChanged(QString, QVariantMap, QStringList)));
  bus.connect(service, path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
              QStringLiteral("Seeked"), this, SLOT(OnSeeked(qlonglong)));
}

QVariant SignalLog::LastAnnounced(const QString& name) const {
  // Newest first, so the latest value wins. The search goes by property name alone, whatever the
  // interface.
  for (auto it = changes.rbegin(); it != changes.rend(); ++it)
    if (it->changed.contains(name)) return it->changed.value(name);
  return {};
}

// The list of invalidated properties is dropped: only properties sent with a value are recorded.
void SignalLog::OnChanged(const QString& interface, const QVariantMap& changed,
                          const QStringList&) {
  changes.push_back({interface, changed});
}

}  // namespace qm::test
