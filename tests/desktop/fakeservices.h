// Desktop services faked on a private bus, each recording the calls it gets: logind's inhibitor,
// the desktop portal's and the screensaver's, and the notification server.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace qm::test {

// org.freedesktop.login1: every Inhibit hands out the write end of a pipe; the lock is held
// while any copy of that end is open.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  explicit FakeLogind(QDBusConnection bus);
  ~FakeLogind() override;

  QStringList calls;  // "what|who|why|mode" of each Inhibit
  // The lock of call `i` has not been let go.
  bool Held(size_t i) const;
  size_t HeldCount() const;

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode);

 private:
  QDBusConnection m_bus;
  std::vector<int> m_readEnds;
};

class FakePortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

 public:
  int closed = 0;

 public slots:
  void Close() { ++closed; }
};

// org.freedesktop.portal.Desktop's Inhibit, one request object per call.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

 public:
  explicit FakePortal(QDBusConnection bus);
  ~FakePortal() override;

  std::vector<uint> flags;
  std::vector<QString> reasons;
  std::vector<FakePortalRequest*> requests;

 public slots:
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options);

 private:
  QDBusConnection m_bus;
};

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit FakeScreenSaver(QDBusConnection bus);
  ~FakeScreenSaver() override;

  std::vector<uint> inhibited;    // cookies handed out
  std::vector<uint> uninhibited;  // cookies given back

 public slots:
  uint Inhibit(const QString& application, const QString& reason);
  void UnInhibit(uint cookie);

 private:
  QDBusConnection m_bus;
};

class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Note {
    QString app, summary, body;
    QStringList actions;
    QVariantMap hints;
  };

  explicit FakeNotifications(QDBusConnection bus);
  ~FakeNotifications() override;

  std::vector<Note> notes;
  // Says that the user chose `action` on notification `id`.
  void InvokeAction(uint id, const QString& action);

 public slots:
  uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints,
              int timeout);
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

 private:
  QDBusConnection m_bus;
};

}  // namespace qm::test
