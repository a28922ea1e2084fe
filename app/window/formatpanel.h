// The "Grapping Format" panel: which output format is chosen, its bitrate choice, and the WMA
// encoder's rates and tags. The settings and the ripping job read and change the panel only
// through these functions.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "maincontrols.h"
#include "outputformat.h"

namespace qm {

class FormatPanel : public QObject {
  Q_OBJECT

 public:
  // The panel's controls must outlive it.
  explicit FormatPanel(const MainControls& controls, QObject* parent = nullptr);

  // The format whose option is selected; empty when none is.
  std::optional<OutputFormat> SelectedFormat() const;
  // Selects the format's option (its settings come forward by the optionChosen signal).
  void SelectFormat(OutputFormat format);
  // Brings the settings of `format` in front of the others.
  void ShowSettingsOf(OutputFormat format);

  // Whether the constant bitrate is chosen; true for a format without the CBR/VBR choice.
  bool Cbr(OutputFormat format) const;
  // Chooses constant or variable bitrate; nothing for a format without the choice.
  void SetCbr(OutputFormat format, bool cbr);
  // The selected position of the format's CBR or VBR list, -1 when none is selected; the
  // number of entries of that list. Only for a list the format has.
  int ListPosition(OutputFormat format, bool cbr) const;
  int ListLength(OutputFormat format, bool cbr) const;
  // Selects `position` (-1: none) of the list; it must lie in the list.
  void SetListPosition(OutputFormat format, bool cbr, int position);
  // What the format's active list chooses, as the ripping routines take it: bits per second from
  // the encoder's own list, the table's value (kbit/s or level) otherwise, 0 when a table's list
  // has no selection. Empty for a format without a list, and for an encoder's list without
  // a selection.
  std::optional<int32_t> Bitrate(OutputFormat format) const;

  // Adds the encoder's rates (shown text, bits per second) to the WMA list and selects its
  // first entry.
  void AddWmaRates(const std::vector<std::pair<QString, int32_t>>& rates);
  bool WmaTagsEnabled() const;
  // Whether a rip measures each track's loudness and writes the gains into the tags.
  bool ReplayGain() const;
  void SetReplayGain(bool on);
  static constexpr int kWmaTagBoxes = 8;
  QString WmaTag(int index) const;
  void SetWmaTag(int index, const QString& text);

 signals:
  // The user (or SelectFormat) chose a format's option, or clicked the one already chosen.
  void optionChosen(OutputFormat format);

 private:
  const QComboBox* List(OutputFormat format, bool cbr) const;
  QComboBox* List(OutputFormat format, bool cbr);

  std::array<QRadioButton*, kOutputFormatCount> m_options;
  std::array<QFrame*, kOutputFormatCount> m_settings;
  std::array<FormatRateControls, kOutputFormatCount> m_rates;
  QCheckBox* m_wmaTagsOn;
  QCheckBox* m_replayGain;
  std::array<QLineEdit*, kWmaTagBoxes> m_wmaTags;
};

}  // namespace qm
