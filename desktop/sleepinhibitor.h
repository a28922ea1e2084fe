// Keeps the machine awake while a rip runs: logind's sleep and idle inhibitor on the system bus
// where it is there, else the desktop portal's, else the screensaver's, on the session bus. The
// lock is released when the object goes (or Release is called); one that the program holds ends
// with it too, since each is tied to the program's file descriptor or bus connection.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <optional>

namespace qm::desktop {

class SleepInhibitor {
 public:
  enum class Via { None, Logind, Portal, ScreenSaver };

  SleepInhibitor() = default;
  ~SleepInhibitor();
  SleepInhibitor(SleepInhibitor&& other) noexcept;
  SleepInhibitor& operator=(SleepInhibitor&& other) noexcept;
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Takes the first lock that one of the services grants; none when neither bus offers one.
  static SleepInhibitor Take(const QString& why, const QDBusConnection& system,
                             const QDBusConnection& session);
  // The same on the program's own system and session buses.
  static SleepInhibitor Take(const QString& why);

  void Release();
  Via Held() const { return m_via; }

 private:
  bool TakeLogind(const QString& why, const QDBusConnection& system);
  bool TakePortal(const QString& why, const QDBusConnection& session);
  bool TakeScreenSaver(const QString& why, const QDBusConnection& session);

  Via m_via = Via::None;
  std::optional<QDBusConnection> m_bus;
  QDBusUnixFileDescriptor m_fd;  // logind: the lock lasts while this descriptor is open
  QString m_handle;              // portal: the request object to close
  uint m_cookie = 0;             // screensaver
};

// The inhibitor of a rip, unless `skip`: says once on standard error when none could be taken.
SleepInhibitor InhibitSleepForRip(bool skip);

}  // namespace qm::desktop
