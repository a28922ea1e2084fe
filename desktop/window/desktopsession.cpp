/*
 * Connects the window's player with the desktop and follows each rip. The constructor sets up the
 * notifier and the MPRIS service; RipStarted then takes the inhibitor, and RipEnded releases it
 * and may notify. m_mpris and m_notifier stay null without a session bus, so their uses are
 * guarded, while the inhibitor can still come from the system bus.
 */
#include "desktopsession.h"

#include <QApplication>
#include <QDBusError>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "desktoplog.h"
#include "mprisservice.h"
#include "nowplaying.h"
#include "player.h"

namespace qm::desktop {
namespace {

// One line a process, however many windows it makes.
void SayNoSessionBus(const QString& why) {
  static bool said = false;
  // exchange returns the old value: false on the first call, which prints, and true from then on.
  if (std::exchange(said, true)) return;
  std::fprintf(stderr,
               "quillmere: no D-Bus session bus (%s); media keys, desktop player controls and "
               "notifications are off\n",
               why.toLocal8Bit().constData());
}

// The window, or one of its own (the ripping dialog), is the active window.
bool InFront(const QWidget* window) {
  // Climbs from the active window through its parents, so a dialog of the window counts too. When
  // another program is in front there is no active window and the answer is false.
  for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
    if (w == window) return true;
  return false;
}

}  // namespace

// m_parts copies `parts` before m_player moves from it; this relies on m_parts being declared
// first.
DesktopSession::DesktopSession(WindowPlayerParts parts, DesktopBuses buses)
    : m_parts(parts), m_buses(std::move(buses)), m_player(std::move(parts)) {
  StartMpris();
}

DesktopSession::~DesktopSession() {
  // The callback holds a bare pointer to the service, so it must go before m_mpris is destroyed.
  m_parts.nowPlaying.SetRefreshed({});
}

void DesktopSession::StartMpris() {
  if (!m_buses.session.isConnected()) {
    const QString why = m_buses.session.lastError().message();
    SayNoSessionBus(why.isEmpty() ? QStringLiteral("not connected") : why);
    return;
  }
  // Made before the MPRIS service, so notifications still work when Start fails below.
  m_notifier = std::make_unique<RipNotifier>(m_buses.session, [](const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  });
  auto mpris = std::make_unique<MprisService>(m_player, m_buses.session);
  QString error;
  if (!mpris->Start(&error)) {
    qCWarning(lcDesktop) << "the player is not on the session bus:" << error;
    return;
  }
  m_mpris = std::move(mpris);
  MprisService* service = m_mpris.get();
  m_parts.nowPlaying.SetRefreshed([service] { service->Update(); });
  // With the service as context, the connection ends when the service is destroyed.
  connect(&m_parts.player, &playback::Player::positionSet, service,
          [service] { service->AnnounceSeek(); });
}

void DesktopSession::RipStarted() {
  m_inhibitor =
      SleepInhibitor::Take(QStringLiteral("Ripping a CD"), m_buses.system, m_buses.session);
  if (m_inhibitor.Held() == SleepInhibitor::Via::None)
    qCInfo(lcDesktop) << "no inhibitor: the machine may sleep during the rip";
  // canPlay is false during a rip, so clients are told now rather than at the next refresh.
  if (m_mpris) m_mpris->Update();
}

void DesktopSession::RipEnded(const RipEnd& end) {
  m_inhibitor.Release();
  if (m_mpris) m_mpris->Update();
  if (m_notifier && !InFront(m_parts.window)) m_notifier->Notify(end);
}

}  // namespace qm::desktop
