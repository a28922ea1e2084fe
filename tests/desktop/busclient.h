// A test's side of the bus: calls that wait for their answer while the window's events go on
// (the services under test live on the same thread), and the PropertiesChanged signals heard.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

namespace qm::test {

// Calls and waits for the reply, handling events meanwhile; an error message when none came.
QDBusMessage CallAndWait(QDBusConnection& bus, const QString& service, const QString& path,
                         const QString& interface, const QString& method,
                         const QVariantList& args = {});
// A property through org.freedesktop.DBus.Properties.Get; maps and lists demarshalled.
QVariant GetProperty(QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name);
// A D-Bus a{sv} as it arrives inside a variant, as a map.
QVariantMap AsMap(const QVariant& value);

class SignalLog : public QObject {
  Q_OBJECT

 public:
  struct Change {
    QString interface;
    QVariantMap changed;
  };
  std::vector<Change> changes;
  std::vector<qlonglong> seeks;

  // Listens to the object's PropertiesChanged and the player's Seeked.
  void Listen(QDBusConnection& bus, const QString& service, const QString& path);
  // The last value announced for a property; invalid when it never was.
  QVariant LastAnnounced(const QString& name) const;

 public slots:
  void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&);
  void OnSeeked(qlonglong position) { seeks.push_back(position); }
};

}  // namespace qm::test
