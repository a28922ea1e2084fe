/*
 * Stands between the format controls and the code that reads or sets them. Its tables are indexed
 * by FormatIndex, so one format's option, settings page and rate controls share an index. Reading
 * a bitrate goes from the CBR/VBR choice to the list this choice makes active, then to that list's
 * selected entry. Choosing an option only emits optionChosen; bringing the page forward is a
 * separate call to ShowSettingsOf.
 */
#include "formatpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

namespace qm {

// Copies the control pointers, so the controls must have been built before the panel is.
FormatPanel::FormatPanel(const MainControls& controls, QObject* parent)
    : QObject(parent),
      m_options(controls.optExtractMode),
      m_settings(controls.frFormatSettings),
      m_rates(controls.formatRates),
      m_wmaTagsOn(controls.chkWMAFileTags),
      m_replayGain(controls.chkReplayGain),
      m_wmaTags(controls.txtWMATags) {
  for (const OutputFormatInfo& spec : OutputFormats()) {
    QRadioButton* option = m_options[FormatIndex(spec.format)];
    const OutputFormat format = spec.format;
    // toggled also fires, with false, for the option that loses the choice; only the new one is
    // announced.
    connect(option, &QRadioButton::toggled, this, [this, format](bool on) {
      if (on) emit optionChosen(format);
    });
    // Clicking the option already chosen toggles nothing, so clicked covers that case. A click
    // that changes the choice emits optionChosen twice, once from each connection.
    connect(option, &QRadioButton::clicked, this, [this, format] { emit optionChosen(format); });
  }
}

std::optional<OutputFormat> FormatPanel::SelectedFormat() const {
  std::optional<OutputFormat> selected;
  for (int i = 0; i < kOutputFormatCount; ++i)
    if (m_options[i]->isChecked()) selected = FormatAt(i);
  return selected;
}

void FormatPanel::SelectFormat(OutputFormat format) {
  m_options[FormatIndex(format)]->setChecked(true);
}

void FormatPanel::ShowSettingsOf(OutputFormat format) {
  QFrame* panel = m_settings[FormatIndex(format)];
  // The others are hidden, not only covered, so that Tab does not stop on controls nobody sees.
  for (QFrame* other : m_settings)
    if (other && other != panel) other->hide();
  panel->show();
  panel->raise();
  panel->update();
}

bool FormatPanel::Cbr(OutputFormat format) const {
  const QRadioButton* cbr = m_rates[FormatIndex(format)].cbr;
  return !cbr || cbr->isChecked();
}

void FormatPanel::SetCbr(OutputFormat format, bool cbr) {
  const FormatRateControls& r = m_rates[FormatIndex(format)];
  // Checks the wanted button instead of clearing the other: Qt ignores an attempt to uncheck the
  // checked button of an exclusive group.
  if (QRadioButton* option = cbr ? r.cbr : r.vbr) option->setChecked(true);
}

const QComboBox* FormatPanel::List(OutputFormat format, bool cbr) const {
  const FormatRateControls& r = m_rates[FormatIndex(format)];
  return cbr ? r.cbrList : r.vbrList;
}

QComboBox* FormatPanel::List(OutputFormat format, bool cbr) {
  const FormatRateControls& r = m_rates[FormatIndex(format)];
  return cbr ? r.cbrList : r.vbrList;
}

int FormatPanel::ListPosition(OutputFormat format, bool cbr) const {
  return List(format, cbr)->currentIndex();
}

int FormatPanel::ListLength(OutputFormat format, bool cbr) const {
  return List(format, cbr)->count();
}

void FormatPanel::SetListPosition(OutputFormat format, bool cbr, int position) {
  List(format, cbr)->setCurrentIndex(position);
}

std::optional<int32_t> FormatPanel::Bitrate(OutputFormat format) const {
  const OutputFormatInfo& spec = FormatInfo(format);
  const bool cbr = Cbr(format);
  const QComboBox* list = List(format, cbr);
  if (!list) return std::nullopt;
  // An encoder's own list keeps bits per second as item data; the table's lists hold the table's
  // values (0 with no entry selected, which the encoder then refuses).
  const int at = list->currentIndex();
  if (spec.ratesFromEncoder) {
    if (at < 0) return std::nullopt;
    return list->currentData().toInt();
  }
  // List and table share their order, so a position in one is an index into the other: with rates
  // 128 and 192, position 1 gives 192.
  const std::span<const int> values = spec.Rates(cbr);
  return at >= 0 && at < int(values.size()) ? values[at] : 0;
}

void FormatPanel::AddWmaRates(const std::vector<std::pair<QString, int32_t>>& rates) {
  QComboBox* list = List(OutputFormat::Wma, true);
  for (const auto& [text, bitsPerSecond] : rates) list->addItem(text, bitsPerSecond);
  // Without entries the list keeps no selection, and Bitrate then returns empty for WMA.
  if (list->count() > 0) list->setCurrentIndex(0);
}

bool FormatPanel::WmaTagsEnabled() const {
  return m_wmaTagsOn->isChecked();
}

bool FormatPanel::ReplayGain() const {
  return m_replayGain->isChecked();
}

void FormatPanel::SetReplayGain(bool on) {
  m_replayGain->setChecked(on);
}

QString FormatPanel::WmaTag(int index) const {
  // `index` must lie in 0 to kWmaTagBoxes - 1; the array does not check it.
  return m_wmaTags[index]->text();
}

void FormatPanel::SetWmaTag(int index, const QString& text) {
  m_wmaTags[index]->setText(text);
}

}  // namespace qm
