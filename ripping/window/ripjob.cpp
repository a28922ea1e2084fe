#include "ripjob.h"

#include "dialogservice.h"
#include "frmripp.h"
#include "mainstate.h"
#include "tracklist.h"

namespace qm::ripping {

RipJob::RipJob(RipWindow window, MainState& state, QObject* parent)
    : QObject(parent), m_window(window), m_state(state) {}

void RipJob::StopRipping() {
  m_state.StopRequested = true;
}

void RipJob::ExtractCommand() {
  if (RippingActive) return;  // one job at a time
  BASS_ChannelStop(m_state.CurrentChannel);
  for (int row = 0; row < m_window.tracks.RowCount(); ++row) {
    if (!m_window.tracks.RowChecked(row)) continue;
    m_state.StopRequested = false;
    frmRipp dialog(m_window, m_state, [this] { StopRipping(); });
    dialog.exec();
    // A stop that came late (or before the first track) must not outlive its job: the poller
    // leaves the time label alone while a stop is pending.
    m_state.StopRequested = false;
    return;
  }
  Dialogs().MessageBox(m_window.window,
                       QStringLiteral("No Tracks Selected. Please, Select tracks first"),
                       QStringLiteral("No Tracks Selected"), DlgIcon::Exclamation, DlgButtons::Ok);
}

}  // namespace qm::ripping
