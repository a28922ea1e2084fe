#include "ripjob.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "dialogservice.h"
#include "frmripp.h"
#include "mainstate.h"
#include "tracklist.h"

namespace qm::ripping {
namespace {

// Disables every part of the window but its live one for the length of a job; gives back what
// it disabled, to be enabled again afterwards.
QList<QPointer<QWidget>> HoldWindow(const RipWindow& window) {
  QList<QPointer<QWidget>> held;
  if (!window.window) return held;
  for (QWidget* part : window.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (part->isWindow() || part == window.live || !part->isEnabled()) continue;
    part->setEnabled(false);
    held.append(part);
  }
  return held;
}

}  // namespace

RipJob::RipJob(RipWindow window, MainState& state, QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_state(state) {}

void RipJob::StopRipping() {
  m_state.StopRequested = true;
}

void RipJob::ExtractCommand() {
  if (m_rippingActive) return;  // one job at a time
  BASS_ChannelStop(m_state.CurrentChannel);
  for (int row = 0; row < m_window.tracks.RowCount(); ++row) {
    if (!m_window.tracks.RowChecked(row)) continue;
    m_state.StopRequested = false;
    frmRipp dialog(m_window, m_state, m_rippingActive, [this] { StopRipping(); });
    // The dialog does not block the main window: the window's own close button must still reach
    // the program during a job. Everything else of the window waits for the job's end.
    const QList<QPointer<QWidget>> held = HoldWindow(m_window);
    QEventLoop loop;
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    for (const QPointer<QWidget>& part : held)
      if (part) part->setEnabled(true);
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
