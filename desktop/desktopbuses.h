// The two buses the desktop services use: the session bus (media-player interface,
// notifications, the portal's and the screensaver's inhibitors) and the system bus (logind).
#pragma once

#include <QDBusConnection>

namespace qm::desktop {

struct DesktopBuses {
  QDBusConnection session;
  QDBusConnection system;

  // The program's own buses, unless a ScopedBuses stands in for them.
  static DesktopBuses Program();
};

// Puts other buses in the program's place for the life of the object (tests use private ones).
class ScopedBuses {
 public:
  explicit ScopedBuses(DesktopBuses buses);
  ~ScopedBuses();
  ScopedBuses(const ScopedBuses&) = delete;
  ScopedBuses& operator=(const ScopedBuses&) = delete;
};

}  // namespace qm::desktop
