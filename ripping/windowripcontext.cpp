/*
 * Reads a ripping job's settings straight from the main window's controls and sends its progress
 * to the dialog. Each query looks at the control at the moment of the call, so no setting is
 * cached here. Controls, state and dialog are borrowed and must outlive the context. ProcessEvents
 * lets the dialog's Stop button work while the main window is disabled.
 */
#include "windowripcontext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "frmripp.h"
#include "maincontrols.h"
#include "ripping_log.h"
#include "trackloop.h"
#include "trackrow.h"

namespace qm::ripping {

WindowRipContext::WindowRipContext(MainControls& controls, MainState& state, frmRipp& dialog)
    : m_controls(controls), m_state(state), m_dialog(dialog) {}

QString WindowRipContext::ExtractFolder() {
  return m_controls.txtExtractPath->text();
}

RipFormat WindowRipContext::Format() {
  RipFormat format;
  // Stays -1 when no mode button is checked; otherwise it is the button's index, 0 to 4.
  format.mode = -1;
  for (int i = 0; i < 5; ++i) {
    if (m_controls.optExtractMode[i]->isChecked()) format.mode = i;
  }
  format.mp3Cbr = m_controls.optMP3CBR->isChecked();
  // Both bitrates are read whichever kind is chosen; the Cbr flag tells the two apart. The same
  // holds for OGG below.
  format.mp3CBitrate = BitrateValue(m_controls.cmbMP3CBitrate->currentText());
  format.mp3VBitrate = BitrateValue(m_controls.cmbMP3VBitrate->currentText());
  format.oggCbr = m_controls.optOGGCBR->isChecked();
  format.oggCBitrate = BitrateValue(m_controls.cmbOGGCBitrate->currentText());
  format.oggVBitrate = BitrateValue(m_controls.cmbOGGVBitrate->currentText());
  const QComboBox* wma = m_controls.cmbWMAEncodingBitrate;
  // The WMA rate comes from the entry's data, not its text. An empty list has index -1, and
  // wmaBitrate then keeps its default.
  if (wma->currentIndex() >= 0) format.wmaBitrate = wma->currentData().toInt();
  return format;
}

bool WindowRipContext::WmaTagsEnabled() {
  return m_controls.chkWMAFileTags->isChecked();
}

QString WindowRipContext::WmaTagText(int index) {
  return m_controls.txtWMATags[index]->text();
}

void WindowRipContext::ProcessEvents() {
  QCoreApplication::processEvents();
}

void WindowRipContext::SetWindowEnabled(bool enabled) {
  m_controls.frmMain->setEnabled(enabled);
  // The dialog is a window of its own: it keeps taking input (its Stop button) meanwhile.
  m_dialog.setEnabled(true);
}

int WindowRipContext::RowCount() {
  return m_controls.lsTracks->topLevelItemCount();
}

bool WindowRipContext::RowChecked(int row) {
  const QTreeWidgetItem* item = m_controls.lsTracks->topLevelItem(row);
  // topLevelItem gives null for a row out of range, which counts as unchecked.
  return item && item->checkState(0) == Qt::Checked;
}

int32_t WindowRipContext::RowTrackIndex(int row) {
  return cd::TrackIndexAt(m_controls.lsTracks, row);
}

bool WindowRipContext::CancelRequested() {
  return m_dialog.CancelRequested;
}

void WindowRipContext::TrackStarting(int number) {
  m_dialog.lblRip->setText(QStringLiteral("Ripping Track Number:") + QString::number(number));
}

void WindowRipContext::TrackFinished(int number, const TrackOutcome& outcome) {
  // Only a failure is logged; written and stopped tracks pass silently.
  if (outcome.result == TrackResult::Failed)
    qCWarning(lcRipping) << "track" << number << "failed:" << outcome.reason;
}

}  // namespace qm::ripping
