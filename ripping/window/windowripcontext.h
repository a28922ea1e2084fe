// The ripping routines' view of the main window: its panels, its state and the open dialog.
#pragma once

#include "ripcontext.h"
#include "ripwindow.h"

namespace qm::ripping {

class frmRipp;

class WindowRipContext : public RipContext {
 public:
  WindowRipContext(RipWindow window, MainState& state, frmRipp& dialog);

  MainState& State() override { return m_state; }
  QString ExtractFolder() override;
  RipFormat Format() override;
  bool WmaTagsEnabled() override;
  QString WmaTagText(int index) override;
  QString NameTemplate() override;
  // The disc's CD-TEXT record, filled in with what the window's lookup found.
  metadata::DiscMetadata DiscInfo() override;
  void ProcessEvents() override;
  void SetWindowEnabled(bool enabled) override;
  int RowCount() override;
  bool RowChecked(int row) override;
  int32_t RowTrackIndex(int row) override;
  bool CancelRequested() override;
  void TrackStarting(int number) override;
  void TrackFinished(int number, const TrackOutcome& outcome) override;

 private:
  RipWindow m_window;
  MainState& m_state;
  frmRipp& m_dialog;
};

}  // namespace qm::ripping
