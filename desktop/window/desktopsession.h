// The main window on the desktop: the player on the session bus, the machine kept awake while a
// rip runs, and a notification when a rip ends while the window is not the active one. Without a
// session bus the window works as ever, and says so once on standard error.
#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "desktopbuses.h"
#include "ripnotifier.h"
#include "sleepinhibitor.h"
#include "windowplayer.h"

namespace qm::desktop {

class MprisService;

class DesktopSession : public QObject {
  Q_OBJECT

 public:
  DesktopSession(WindowPlayerParts parts, DesktopBuses buses = DesktopBuses::Program());
  ~DesktopSession() override;

  // A ripping job starts: the machine must not sleep until it ends.
  void RipStarted();
  // The job has ended, completely or not: the lock goes, and the user hears of it unless the
  // window is the one in front.
  void RipEnded(const RipEnd& end);
  // The rip command has returned, however it ended: nothing keeps the machine awake any more.
  void RipOver() { m_inhibitor.Release(); }

  MprisService* Mpris() const { return m_mpris.get(); }
  SleepInhibitor::Via Inhibiting() const { return m_inhibitor.Held(); }

 private:
  void StartMpris();

  WindowPlayerParts m_parts;
  DesktopBuses m_buses;
  WindowPlayer m_player;
  std::unique_ptr<MprisService> m_mpris;
  std::unique_ptr<RipNotifier> m_notifier;
  SleepInhibitor m_inhibitor;
};

}  // namespace qm::desktop
