/*
 * Sets up the main window's controls, state, track list and drive panel around a plain widget, and
 * lets a test put in generated discs. InsertDisc keeps a copy of the disc it opened, and
 * PlayingTrack compares the running stream's length with that copy to find the track.
 */
#include "playbackfixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include "trackrow.h"
#include "waiting.h"

namespace qm::playback::test {

void PlaybackTest::SetUp() {
  // A second initialisation fails harmlessly; the engine stays up for the whole run.
  BASS_Init(1, 44100, 0, nullptr, nullptr);
  m_window = std::make_unique<QWidget>();
  m_c = BuildMainControls(m_window.get());
  m_scopedDialogs = std::make_unique<ScopedDialogService>(&m_dialogs);
  m_tracks = std::make_unique<cd::TrackList>(m_c, m_state, m_movie);
  m_drives = std::make_unique<cd::DrivePanel>(m_c, m_state, m_movie, *m_tracks);
  m_dir = std::make_unique<qm::test::TempDir>();
}

void PlaybackTest::TearDown() {
  BASS_ChannelStop(m_state.CurrentChannel);
  BASS_StreamFree(m_state.CurrentChannel);
  // Events still queued for this window's streams find no player and are dropped.
  QCoreApplication::processEvents();
  // Reverse order of building: the drive panel was given the track list, and both were given the
  // window's controls.
  m_drives.reset();
  m_tracks.reset();
  m_scopedDialogs.reset();
  m_window.reset();
}

DWORD PlaybackTest::InsertDisc(const qm::test::FixtureDisc& disc) {
  m_disc = disc;
  // The counter gives each image its own name, so a second disc in one test doesn't overwrite the
  // first.
  const auto image =
      qm::test::WriteFixture(m_dir->path(), "disc" + std::to_string(++m_images), disc);
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  EXPECT_NE(drive, static_cast<DWORD>(-1)) << "error " << BASS_ErrorGetCode();
  m_state.CurrentDrive = static_cast<int32_t>(drive);
  return drive;
}

DWORD PlaybackTest::InsertAudioDisc(const std::vector<double>& seconds) {
  return InsertDisc(qm::test::AudioDisc(seconds));
}

uint32_t PlaybackTest::TrackBytes(size_t index) const {
  return m_disc.tracks.at(index).sectors * qm::test::kSectorBytes;
}

int PlaybackTest::PlayingTrack() const {
  // Paused and stalled streams count as playing here. Among audio tracks of equal length the first
  // is returned.
  if (BASS_ChannelIsActive(m_state.CurrentChannel) == BASS_ACTIVE_STOPPED) return -1;
  const QWORD length = BASS_StreamGetLength(m_state.CurrentChannel);
  for (size_t i = 0; i < m_disc.tracks.size(); ++i)
    if (!m_disc.tracks[i].data && length == TrackBytes(i)) return static_cast<int>(i);
  return -1;
}

int PlaybackTest::SelectedRow() const {
  return cd::SelectedRow(m_c.lsTracks);
}

void PlaybackTest::SelectRow(int row) {
  cd::SelectRow(m_c.lsTracks, row);
}

bool PlaybackTest::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return qm::test::WaitWithEvents(done, std::chrono::milliseconds(timeoutMs));
}

void PlaybackTest::Idle(int ms) {
  QTest::qWait(ms);
}

}  // namespace qm::playback::test
