/*
 * Publishes the player on the bus and turns its state into MPRIS values. Start registers the
 * object and then a name; until it has succeeded, Update and AnnounceSeek return at once, since an
 * empty m_serviceName means the service is off the bus. Update compares a fresh state with the one
 * last announced and sends the differences through Announce, while jumps of the position go out
 * separately as Seeked. The adaptors made in the constructor answer the calls that arrive on the
 * object.
 */
#include "mprisservice.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include "desktoplog.h"
#include "mprisadaptors.h"

namespace qm::desktop {

QString PlayStatusName(PlayStatus status) {
  switch (status) {
    case PlayStatus::Playing: return QStringLiteral("Playing");
    case PlayStatus::Paused: return QStringLiteral("Paused");
    case PlayStatus::Stopped: break;
  }
  return QStringLiteral("Stopped");
}

// Track 3 becomes "/org/quillmere/Quillmere/Track/3". SetPosition compares a client's id with this
// string, so the Metadata and that check must both build it here.
QString TrackId(int number) {
  if (number <= 0) return QString::fromLatin1(kNoTrack);
  return QStringLiteral("/org/quillmere/Quillmere/Track/%1").arg(number);
}

QVariantMap TrackMetadata(const MprisTrack& track) {
  QVariantMap map;
  map.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(TrackId(track.number))));
  if (track.number <= 0) return map;
  map.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(track.lengthUs));
  map.insert(QStringLiteral("xesam:trackNumber"), track.number);
  if (!track.title.isEmpty()) map.insert(QStringLiteral("xesam:title"), track.title);
  // MPRIS defines xesam:artist as a list of strings, so even a single artist goes out as a list.
  if (!track.artist.isEmpty())
    map.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
  if (!track.album.isEmpty()) map.insert(QStringLiteral("xesam:album"), track.album);
  if (!track.artUrl.isEmpty()) map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
  return map;
}

MprisService::MprisService(MprisPlayer& player, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_player(player), m_bus(std::move(bus)) {
  // The adaptors are children of the service, which deletes them; ExportAdaptors in Start finds
  // them through that parentage.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
}

MprisService::~MprisService() {
  if (m_serviceName.isEmpty()) return;
  m_bus.unregisterObject(QString::fromLatin1(kMprisPath));
  m_bus.unregisterService(m_serviceName);
}

bool MprisService::Start(QString* error) {
  // The object comes before the name, so a client that reacts to the name's appearance already
  // finds something to call.
  if (!m_bus.registerObject(QString::fromLatin1(kMprisPath), this,
                            QDBusConnection::ExportAdaptors)) {
    *error = m_bus.lastError().message();
    if (error->isEmpty()) *error = QStringLiteral("the player's object could not be registered");
    return false;
  }
  const QString name = QString::fromLatin1(kMprisService);
  // With process id 4711 the second candidate is "org.mpris.MediaPlayer2.quillmere.instance4711".
  const QString own = name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
  for (const QString& candidate : {name, own}) {
    if (m_bus.registerService(candidate)) {
      m_serviceName = candidate;
      // The baseline of the first Update: clients read the properties themselves when the name
      // appears, so only later changes need a signal.
      m_announced = m_player.State();
      return true;
    }
  }
  *error = m_bus.lastError().message();
  // Undoes the first step, so a failed Start leaves no object behind.
  m_bus.unregisterObject(QString::fromLatin1(kMprisPath));
  return false;
}

void MprisService::Update() {
  if (m_serviceName.isEmpty()) return;
  const MprisState now = m_player.State();
  const MprisState before = m_announced.value_or(MprisState{});
  if (m_announced && now == before) return;
  QVariantMap changed;
  if (now.status != before.status)
    changed.insert(QStringLiteral("PlaybackStatus"), PlayStatusName(now.status));
  if (now.track != before.track)
    changed.insert(QStringLiteral("Metadata"), TrackMetadata(now.track));
  if (now.volume != before.volume) changed.insert(QStringLiteral("Volume"), now.volume);
  if (now.canPlay != before.canPlay) {
    // One flag stands behind four properties: when canPlay turns false, all four are sent as
    // false.
    for (const char* name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"})
      changed.insert(QString::fromLatin1(name), now.canPlay);
  }
  if (now.canSeek != before.canSeek) changed.insert(QStringLiteral("CanSeek"), now.canSeek);
  m_announced = now;
  if (!changed.isEmpty()) Announce(changed);
}

void MprisService::Announce(const QVariantMap& changed) {
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kMprisPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The last argument lists properties changed without a value; it is empty because each new value
  // is sent along.
  signal << QString::fromLatin1(kMprisPlayerInterface) << changed << QStringList();
  if (!m_bus.send(signal)) qCWarning(lcDesktop) << "PropertiesChanged not sent:" << changed.keys();
}

// Update does not compare the position, which moves all the time in play. Clients count it on by
// themselves and need a signal just for a jump.
void MprisService::AnnounceSeek() {
  if (m_serviceName.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kMprisPath),
                                                   QString::fromLatin1(kMprisPlayerInterface),
                                                   QStringLiteral("Seeked"));
  signal << QVariant::fromValue<qlonglong>(m_player.PositionUs());
  if (!m_bus.send(signal)) qCWarning(lcDesktop) << "Seeked not sent";
}

}  // namespace qm::desktop
