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
#include "ripproof.h"
#include "trackloop.h"
#include "trackrow.h"

namespace qm::ripping {

WindowRipContext::WindowRipContext(MainControls& controls, MainState& state, frmRipp& dialog)
    : m_controls(controls), m_state(state), m_dialog(dialog) {}

QString WindowRipContext::ExtractFolder() {
  return m_controls.txtExtractPath->text();
}

RipFormat WindowRipContext::Format() {
  RipFormat choice;
  for (int i = 0; i < kOutputFormatCount; ++i) {
    if (m_controls.optExtractMode[i]->isChecked()) choice.format = FormatAt(i);
  }
  if (!choice.format) return choice;
  const OutputFormatInfo& spec = FormatInfo(*choice.format);
  const FormatRateControls& rates = m_controls.formatRates[FormatIndex(spec.format)];
  choice.cbr = !rates.cbr || rates.cbr->isChecked();
  const QComboBox* list = choice.cbr ? rates.cbrList : rates.vbrList;
  if (!list) return choice;
  // An encoder's own list keeps bits per second as item data; the table's lists hold the table's
  // values (0 with no entry selected, which the encoder then refuses).
  const int at = list->currentIndex();
  if (spec.ratesFromEncoder) {
    if (at >= 0) choice.bitrate = list->currentData().toInt();
  } else {
    const std::span<const int> values = spec.Rates(choice.cbr);
    choice.bitrate = at >= 0 && at < int(values.size()) ? values[at] : 0;
  }
  return choice;
}

bool WindowRipContext::WmaTagsEnabled() {
  return m_controls.chkWMAFileTags->isChecked();
}

QString WindowRipContext::NameTemplate() {
  const QString names = m_controls.txtFileNames->text();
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
  if (outcome.result == TrackResult::Failed)
    qCWarning(lcRipping) << "track" << number << "failed:" << outcome.reason;
  if (!proof || proof->Report().tracks.empty() || proof->Report().tracks.back().number != number)
    return;
  const verify::ArTrackResult& result = proof->Report().tracks.back().accurateRip;
  for (int row = 0; row < RowCount(); ++row) {
    if (RowTrackIndex(row) != number - 1) continue;
    QTreeWidgetItem* item = m_controls.lsTracks->topLevelItem(row);
    item->setText(cd::kAccurateRipColumn, verify::ArStatusShort(result));
    item->setToolTip(cd::kAccurateRipColumn, verify::ArStatusText(result));
  }
}

}  // namespace qm::ripping
