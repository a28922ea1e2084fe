// A main window's controls and state over a generated disc image, for the player and poller tests.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "bass.h"
#include "dialogservice.h"
#include "discfixture.h"
#include "drivepanel.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "movie.h"
#include "recordingdialogs.h"
#include "recordingmovie.h"
#include "tracklist.h"

namespace qm::playback::test {

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the disc as an image, opens it as a virtual drive and makes it the current drive.
  // Returns the drive index.
  DWORD InsertDisc(const qm::test::FixtureDisc& disc);
  // Audio tracks of the given lengths; the lengths should differ so that a stream's length
  // tells which track it plays.
  DWORD InsertAudioDisc(const std::vector<double>& seconds);
  void ListTracks() { m_tracks->RefreshTrackList(); }

  // The engine index of the track the current stream plays (told by its length), or -1.
  int PlayingTrack() const;
  uint32_t TrackBytes(size_t index) const;
  int SelectedRow() const;
  void SelectRow(int row);
  // Waits (handling events) until `done` holds; false when it never did.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
  // Handles the events that come in during `ms` milliseconds.
  static void Idle(int ms);

  std::unique_ptr<QWidget> m_window;
  MainControls m_c;
  MainState m_state;
  RecordingMovie m_movie;
  RecordingDialogService m_dialogs;
  std::unique_ptr<ScopedDialogService> m_scopedDialogs;
  std::unique_ptr<cd::TrackList> m_tracks;
  std::unique_ptr<cd::DrivePanel> m_drives;
  std::unique_ptr<qm::test::TempDir> m_dir;
  qm::test::FixtureDisc m_disc;
  int m_images = 0;
};

}  // namespace qm::playback::test
