#include "ripjob.h"

#include <QTreeWidget>

#include "dialogservice.h"
#include "frmripp.h"
#include "maincontrols.h"
#include "mainstate.h"

namespace qm::ripping {

RipJob::RipJob(MainControls& controls, MainState& state, QObject* parent)
    : QObject(parent), m_controls(controls), m_state(state) {}

void RipJob::StopRipping() {
  m_state.StopRequested = true;
}

void RipJob::ExtractCommand() {
  if (RippingActive) return;  // one job at a time
  BASS_ChannelStop(m_state.CurrentChannel);
  QTreeWidget* list = m_controls.lsTracks;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
    m_state.StopRequested = false;
    frmRipp dialog(
        m_controls, m_state, [this] { StopRipping(); }, m_controls.frmMain);
    dialog.exec();
    // A stop that came late (or before the first track) must not outlive its job: the poller
    // leaves the time label alone while a stop is pending.
    m_state.StopRequested = false;
    return;
  }
  Dialogs().MessageBox(m_controls.frmMain,
                       QStringLiteral("No Tracks Selected. Please, Select tracks first"),
                       QStringLiteral("No Tracks Selected"), DlgIcon::Exclamation, DlgButtons::Ok);
}

}  // namespace qm::ripping
