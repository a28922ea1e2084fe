/*
 * Takes one snapshot of the window's panels, ticked rows and looked-up disc in the constructor,
 * which the session then reads through the getters. The session's callbacks turn each event into
 * plain values and post them to the dialog, so none of them waits for the window to redraw.
 */
#include "windowripcontext.h"

#include "formatpanel.h"
#include "frmripp.h"
#include "optionspanel.h"
#include "paralleljob.h"
#include "rippinglog.h"
#include "ripproof.h"
#include "tracklist.h"

namespace qm::ripping {

namespace {

// With no format selected the choice goes back with its format empty, since the panel's rates can
// only be asked for a given format.
RipFormat FormatOf(const FormatPanel& panel) {
  RipFormat choice;
  choice.format = panel.SelectedFormat();
  if (!choice.format) return choice;
  choice.cbr = panel.Cbr(*choice.format);
  choice.bitrate = panel.Bitrate(*choice.format);
  return choice;
}

// Gives a template that has passed the check, or else the default one, so a mistyped template
// costs a log line and not the job.
QString NamesOf(const OptionsPanel& options) {
  const QString names = options.FileNames();
  QString why;
  if (metadata::CheckNameTemplate(names, &why)) return names;
  qCWarning(lcRipping).noquote() << "the file names cannot be used:" << why;
  return QString::fromLatin1(metadata::kDefaultNameTemplate);
}

}  // namespace

WindowRipContext::WindowRipContext(const RipWindow& window, const MainState& state, frmRipp& dialog)
    : m_folder(window.options.ExtractFolder()),
      m_format(FormatOf(window.format)),
      m_wmaTags(window.format.WmaTagsEnabled()),
      m_names(NamesOf(window.options)),
      m_listed(state.ListedDisc),
      m_dialog(&dialog) {
  m_state.CurrentDrive = state.CurrentDrive;
  m_state.WmaTagNames = state.WmaTagNames;
  for (int i = 0; i < int(m_wmaTexts.size()); ++i) m_wmaTexts[i] = window.format.WmaTag(i);
  // Only ticked rows are kept, so the session's row numbers are positions in m_rows and not in the
  // list: with list rows 0 and 2 ticked, row 1 here is list row 2.
  for (int row = 0; row < window.tracks.RowCount(); ++row)
    if (window.tracks.RowChecked(row)) m_rows.push_back(window.tracks.TrackIndexAt(row));
}

metadata::DiscMetadata WindowRipContext::DiscInfo() {
  metadata::DiscMetadata disc = RipContext::DiscInfo();
  metadata::FillMissing(disc, m_listed);
  return disc;
}

void WindowRipContext::TrackStarting(int number) {
  // The lambda captures the dialog pointer and not this context, so a call still waiting in the
  // queue doesn't need the context.
  QMetaObject::invokeMethod(
      m_dialog, [dialog = m_dialog, number] { dialog->TrackStarted(number); },
      Qt::QueuedConnection);
}

void WindowRipContext::TrackFinished(int number, const TrackOutcome& outcome) {
  if (outcome.result == TrackResult::Failed)
    qCWarning(lcRipping) << "track" << number << "failed:" << outcome.reason;
  // Stays empty without a proof or when its report lacks this track; the dialog is told of the end
  // either way.
  std::optional<std::pair<QString, QString>> result;
  if (proof) {
    for (const verify::RippedTrack& track : proof->Report().tracks)
      if (track.number == number)
        result = {verify::TrackResultShort(track), verify::TrackResultText(track)};
  }
  QMetaObject::invokeMethod(
      m_dialog, [dialog = m_dialog, number, result] { dialog->TrackEnded(number, result); },
      Qt::QueuedConnection);
}

void WindowRipContext::Progress(const JobProgress& progress) {
  // A total of 0 shows as no progress instead of dividing by zero; 30 of 120 bytes gives 0.25.
  const double fraction =
      progress.totalBytes > 0 ? double(progress.encodedBytes) / double(progress.totalBytes) : 0.0;
  QMetaObject::invokeMethod(
      m_dialog, [dialog = m_dialog, fraction] { dialog->ShowProgress(fraction); },
      Qt::QueuedConnection);
}

void WindowRipContext::Raise(const TrackMessage& message) {
  QMetaObject::invokeMethod(
      m_dialog, [message] { RaiseMessage(message); }, Qt::QueuedConnection);
}

}  // namespace qm::ripping
