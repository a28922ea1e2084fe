// The ripping session's view of the main window. Its panels, rows and disc are read once, on
// the UI thread, when the job starts; the session then runs on the dialog's worker thread and
// everything it tells the window (the track ripped, the progress, each failure's box, each
// row's result) reaches the dialog as a queued call on the UI thread.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "ripcontext.h"
#include "ripwindow.h"

namespace qm::ripping {

class frmRipp;

class WindowRipContext : public RipContext {
 public:
  // On the UI thread.
  WindowRipContext(const RipWindow& window, const MainState& state, frmRipp& dialog);

  MainState& State() override { return m_state; }
  QString ExtractFolder() override { return m_folder; }
  RipFormat Format() override { return m_format; }
  bool WmaTagsEnabled() override { return m_wmaTags; }
  QString WmaTagText(int index) override { return m_wmaTexts[index]; }
  QString NameTemplate() override { return m_names; }
  // The disc's CD-TEXT record, filled in with what the window's lookup found.
  metadata::DiscMetadata DiscInfo() override;
  int RowCount() override { return int(m_rows.size()); }
  bool RowChecked(int) override { return true; }
  int32_t RowTrackIndex(int row) override { return m_rows[row]; }
  bool CancelRequested() override { return m_cancel; }
  void TrackStarting(int number) override;
  void TrackFinished(int number, const TrackOutcome& outcome) override;
  void Progress(const JobProgress& progress) override;
  void Raise(const TrackMessage& message) override;

  // Any thread: the user confirmed a cancel.
  void Cancel() { m_cancel = true; }

 private:
  MainState m_state;  // the drive and the WMA tag names
  QString m_folder;
  RipFormat m_format;
  bool m_wmaTags = false;
  std::array<QString, 8> m_wmaTexts;
  QString m_names;
  metadata::DiscMetadata m_listed;
  std::vector<int32_t> m_rows;  // the checked rows' track indexes, in list order
  std::atomic<bool> m_cancel{false};
  frmRipp* m_dialog;  // outlives the session, which its worker thread runs
};

}  // namespace qm::ripping
