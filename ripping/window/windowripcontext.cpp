/*
 * Answers the ripping routines' questions from the main window's panels and passes their progress
 * back to the dialog and the track list. Settings are read from the panels at each call, which
 * works because RipJob holds the window's parts disabled during a job. Panels, state and dialog
 * are held by reference and must outlive the context.
 */
#include "windowripcontext.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include "formatpanel.h"
#include "frmripp.h"
#include "optionspanel.h"
#include "rippinglog.h"
#include "ripproof.h"
#include "tracklist.h"
#include "trackloop.h"

namespace qm::ripping {

WindowRipContext::WindowRipContext(RipWindow window, MainState& state, frmRipp& dialog)
    : m_window(window), m_state(state), m_dialog(dialog) {}

QString WindowRipContext::ExtractFolder() {
  return m_window.options.ExtractFolder();
}

RipFormat WindowRipContext::Format() {
  RipFormat choice;
  choice.format = m_window.format.SelectedFormat();
  // With nothing selected the format stays empty and must not be dereferenced, so the other fields
  // keep their defaults.
  if (!choice.format) return choice;
  choice.cbr = m_window.format.Cbr(*choice.format);
  choice.bitrate = m_window.format.Bitrate(*choice.format);
  return choice;
}

bool WindowRipContext::WmaTagsEnabled() {
  return m_window.format.WmaTagsEnabled();
}

// An unusable template does not fail the job: the reason is logged and the default names are used.
QString WindowRipContext::NameTemplate() {
  const QString names = m_window.options.FileNames();
  QString why;
  if (metadata::CheckNameTemplate(names, &why)) return names;
  qCWarning(lcRipping).noquote() << "the file names cannot be used:" << why;
  return QString::fromLatin1(metadata::kDefaultNameTemplate);
}

metadata::DiscMetadata WindowRipContext::DiscInfo() {
  metadata::DiscMetadata disc = RipContext::DiscInfo();
  metadata::FillMissing(disc, m_state.ListedDisc);
  return disc;
}

QString WindowRipContext::WmaTagText(int index) {
  return m_window.format.WmaTag(index);
}

// The Stop button's handler can run inside this call, so CancelRequested may have changed when it
// returns.
void WindowRipContext::ProcessEvents() {
  QCoreApplication::processEvents();
}

void WindowRipContext::SetWindowEnabled(bool) {
  // The job holds every part of the main window but its own buttons from its start to its end
  // (RipJob), so nothing changes per track. The dialog keeps taking input (its Stop button).
  m_dialog.setEnabled(true);
}

int WindowRipContext::RowCount() {
  return m_window.tracks.RowCount();
}

bool WindowRipContext::RowChecked(int row) {
  return m_window.tracks.RowChecked(row);
}

int32_t WindowRipContext::RowTrackIndex(int row) {
  return m_window.tracks.TrackIndexAt(row);
}

bool WindowRipContext::CancelRequested() {
  return m_dialog.CancelRequested;
}

void WindowRipContext::TrackStarting(int number) {
  m_dialog.lblRip->setText(QStringLiteral("Ripping Track Number:") + QString::number(number));
}

void WindowRipContext::TrackFinished(int number, const TrackOutcome& outcome) {
  if (outcome.result == TrackResult::Failed)
    qCWarning(lcRipping) << "track" << number << "failed:" << outcome.reason;
  // The last report entry may belong to an earlier track. If track 5 left no entry and the last
  // one is for track 4, the numbers differ and track 4's result is not shown for track 5.
  if (!proof || proof->Report().tracks.empty() || proof->Report().tracks.back().number != number)
    return;
  const verify::ArTrackResult& result = proof->Report().tracks.back().accurateRip;
  // Track numbers count from 1, the argument from 0: track 3 is passed as 2.
  m_window.tracks.ShowAccurateRip(number - 1, verify::ArStatusShort(result),
                                  verify::ArStatusText(result));
}

}  // namespace qm::ripping
