// The player on the session bus as org.mpris.MediaPlayer2.quillmere: the root and Player
// interfaces of MPRIS 2 at /org/mpris/MediaPlayer2, over an MprisPlayer. Every change of a
// property is announced with PropertiesChanged when Update() finds it.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "mprisplayer.h"

namespace qm::desktop {

inline constexpr char kMprisService[] = "org.mpris.MediaPlayer2.quillmere";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kMprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
inline constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The object path naming track `number` (1-based) in the Metadata, or kNoTrack for 0.
QString TrackId(int number);
// The Metadata map of a track: empty but for the NoTrack id when none is heard.
QVariantMap TrackMetadata(const MprisTrack& track);

class MprisService : public QObject {
  Q_OBJECT

 public:
  MprisService(MprisPlayer& player, QDBusConnection bus, QObject* parent = nullptr);
  ~MprisService() override;

  // Registers the object and takes the name (or, while another instance holds it, a name of
  // its own with ".instance<pid>"). False, with the bus's reason, when neither worked.
  bool Start(QString* error);
  QString ServiceName() const { return m_serviceName; }

  // Reads the player's state and announces what changed since the last announcement.
  void Update();
  // The stream's position was moved: the Seeked signal with the position now.
  void AnnounceSeek();

  MprisPlayer& Player() { return m_player; }

 private:
  void Announce(const QVariantMap& changed);

  MprisPlayer& m_player;
  QDBusConnection m_bus;
  QString m_serviceName;
  std::optional<MprisState> m_announced;
};

}  // namespace qm::desktop
