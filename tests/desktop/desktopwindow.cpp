/*
 * Sets up a main window test around a three-track disc image and gives it two views of the player:
 * what the bus says, through the client connection, and what BASS reports for the window's current
 * channel. Tests can so compare the announced state with the real one.
 */
#include "desktopwindow.h"

#include "bass.h"
#include "mprisservice.h"

namespace qm::test {

namespace {

const QString kService = QString::fromLatin1(desktop::kMprisService);
const QString kPath = QString::fromLatin1(desktop::kMprisPath);

FixtureImage WriteLong(const TempDir& dir) {
  return WriteFixture(dir.path(), "album-long", DesktopWindowTest::LongDisc());
}

}  // namespace

// Tracks of 40, 30 and 20 seconds. Only the second has a performer other than the disc's, so a
// track's performer can be told from the album's.
FixtureDisc DesktopWindowTest::LongDisc() {
  FixtureDisc d = AudioDisc({40.0, 30.0, 20.0});
  d.title = "Tidewater Songs";
  d.performer = "The Lantern Keepers";
  for (size_t i = 0; i < d.tracks.size(); ++i) {
    d.tracks[i].title = "Song " + std::to_string(i + 1);
    d.tracks[i].performer = i == 1 ? "Guest Fiddler" : "The Lantern Keepers";
  }
  return d;
}

// The image is written first, since the environment variable takes its cue path; the two members
// must stay declared in this order.
DesktopWindowTest::DesktopWindowTest()
    : m_longImage(WriteLong(dir)),
      m_longImages("QUILLMERE_DISC_IMAGES", QByteArray::fromStdString(m_longImage.cuePath)) {}

QVariant DesktopWindowTest::Player(const char* property) {
  return GetProperty(client, kService, kPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                     QString::fromLatin1(property));
}

QVariant DesktopWindowTest::Root(const char* property) {
  return GetProperty(client, kService, kPath, QStringLiteral("org.mpris.MediaPlayer2"),
                     QString::fromLatin1(property));
}

QDBusMessage DesktopWindowTest::CallPlayer(const char* method, const QVariantList& args) {
  return CallAndWait(client, kService, kPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                     QString::fromLatin1(method), args);
}

DWORD DesktopWindowTest::EngineState() const {
  return BASS_ChannelIsActive(window->State().CurrentChannel);
}

double DesktopWindowTest::EngineSeconds() const {
  // The handle is read once so that the position and its conversion to seconds concern the same
  // channel.
  const DWORD channel = window->State().CurrentChannel;
  return BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetPosition(channel));
}

}  // namespace qm::test
