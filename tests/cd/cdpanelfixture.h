// A main window's controls with the drive panel and the track list wired to them, and disc
// images loaded as virtual drives.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <ostream>
#include <utility>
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

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace qm::cd::test {

using Writes = std::vector<std::pair<QString, QString>>;

// The eight variables a rebuild of the track list writes, all with `value` but the last.
inline Writes TransportWrites(const char* value) {
  Writes writes;
  for (const char* name :
       {"_root.PlayEnabled", "_root.PreviousEnabled", "_root.NextEnabled", "_root.BeginEnabled",
        "_root.EndEnabled", "_root.StopEnabled", "_root.PauseEnabled"})
    writes.emplace_back(QString::fromLatin1(name), QString::fromLatin1(value));
  writes.emplace_back(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  return writes;
}

// The writes of the transport variables alone, without those of the ticks.
inline Writes Transport(const Writes& all) {
  Writes transport;
  for (const auto& write : all)
    if (write.first != QLatin1String(kTracksTickedVariable)) transport.push_back(write);
  return transport;
}

// Drives the engine knows before any image is added (physical drives, if the machine has any).
inline int32_t CountEngineDrives() {
  int32_t count = 0;
  while (BASS_CD_GetDriveDescription(static_cast<DWORD>(count))) ++count;
  return count;
}

class CdPanelTest : public ::testing::Test {
 protected:
  CdPanelTest()
      : m_controls(BuildMainControls(&m_window)),
        m_list(m_controls, m_state, m_movie),
        m_panel(m_controls, m_state, m_movie, m_list) {}

  void SetUp() override {
    BASS_CD_ResetDrives();
    m_physicalDrives = CountEngineDrives();
  }
  void TearDown() override { BASS_CD_ResetDrives(); }

  // Writes the disc as <name>.cue and adds it as a drive; returns the drive index.
  int32_t AddDisc(const std::string& name, const qm::test::FixtureDisc& disc) {
    const auto image = qm::test::WriteFixture(m_dir.path(), name, disc);
    const auto drive = static_cast<int32_t>(BASS_CD_AddImage(image.cuePath.c_str()));
    EXPECT_GE(drive, 0) << "engine error " << BASS_ErrorGetCode();
    return drive;
  }

  // Adds the disc and makes it the current drive without going through the chooser.
  int32_t UseDisc(const qm::test::FixtureDisc& disc) {
    m_state.CurrentDrive = AddDisc("disc", disc);
    return m_state.CurrentDrive;
  }

  int RowCount() const { return m_controls.lsTracks->topLevelItemCount(); }

  QWidget m_window;
  MainControls m_controls;
  MainState m_state;
  RecordingMovie m_movie;
  RecordingDialogService m_dialogs;
  ScopedDialogService m_dialogScope{&m_dialogs};
  TrackList m_list;
  DrivePanel m_panel;
  qm::test::TempDir m_dir;
  int32_t m_physicalDrives = 0;
};

}  // namespace qm::cd::test
