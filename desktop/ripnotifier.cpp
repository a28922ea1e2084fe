/*
 * Sends a notification when a rip ends and opens the rip's folder when its action is picked.
 * Notify does not block: the server's reply brings the id under which the folder enters m_folders,
 * OnActionInvoked looks it up there, and OnClosed removes it. The signals may concern other
 * programs' notifications, whose ids are not expected in the map.
 */
#include "ripnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "desktoplog.h"

namespace qm::desktop {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenFolderAction = QStringLiteral("open-folder");

QString TracksText(int count) {
  return count == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(count);
}

}  // namespace

// Cancelling outranks failure: a cancelled job with 2 failed tracks is still "Ripping cancelled".
// A log or cue sheet not written counts as failure even when each track was ripped.
QString NotificationSummary(const RipEnd& end) {
  if (end.cancelled) return QStringLiteral("Ripping cancelled");
  if (end.failed > 0 || !end.notWritten.isEmpty()) return QStringLiteral("Ripping failed");
  return QStringLiteral("Ripping completed");
}

QString NotificationBody(const RipEnd& end) {
  QStringList lines;
  if (!end.album.isEmpty()) lines << end.album;
  // With 11 ripped and 1 failed the line reads "11 tracks ripped, 1 failed"; the second part is
  // left out at 0.
  QString count = TracksText(end.ripped) + QStringLiteral(" ripped");
  if (end.failed > 0) count += QStringLiteral(", %1 failed").arg(end.failed);
  lines << count;
  if (!end.accurateRip.isEmpty()) lines << end.accurateRip;
  lines << end.notWritten;
  return lines.join(QLatin1Char('\n'));
}

RipNotifier::RipNotifier(QDBusConnection bus, std::function<void(const QString&)> openFolder,
                         QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_openFolder(std::move(openFolder)) {
  // These connections match by text, so the slots' parameter types must fit the signals' D-Bus
  // arguments; a mismatch shows up at run time, not when compiling.
  m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
  m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
}

void RipNotifier::Notify(const RipEnd& end) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const QVariantMap hints{
      {QStringLiteral("desktop-entry"), QStringLiteral("org.quillmere.Quillmere")}};
  // The id 0 replaces no earlier notification, and -1 leaves the time on screen to the server.
  // Actions are listed in pairs, the key followed by its label.
  call << QStringLiteral("Quillmere") << uint(0) << QStringLiteral("org.quillmere.Quillmere")
       << NotificationSummary(end) << NotificationBody(end)
       << QStringList{kOpenFolderAction, QStringLiteral("Open folder")} << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  // Copied because the reply arrives after Notify has returned, when `end` may be gone.
  const QString folder = end.folder;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, folder](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            // Deferred, as the watcher is still emitting its signal, and placed before the error
            // check so both ways out free it.
            w->deleteLater();
            if (reply.isError()) {
              qCInfo(lcDesktop) << "the rip's notification was not shown:"
                                << reply.error().message();
              return;
            }
            m_folders[reply.value()] = folder;
          });
}

void RipNotifier::OnActionInvoked(uint id, const QString& action) {
  const auto it = m_folders.find(id);
  if (it == m_folders.end() || action != kOpenFolderAction) return;
  if (m_openFolder) m_openFolder(it->second);
}

void RipNotifier::OnClosed(uint id, uint) {
  m_folders.erase(id);
}

}  // namespace qm::desktop
