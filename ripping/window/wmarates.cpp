/*
 * Asks the encoder for its bitrates and hands them to the format panel as pairs of text and value;
 * without an encoder the list stays untouched.
 */
#include "wmarates.h"

#include "bass.h"
#include "extraction.h"
#include "formatpanel.h"
#include "modfunctions.h"

namespace qm::ripping {

void LoadWMAEncoderRates(FormatPanel& panel) {
  std::vector<int32_t> rates;
  if (!WmaEncoderRates(&rates)) {
    ShowErrorCode(QStringLiteral("Error: Can't find a codec"), BASS_ErrorGetCode());
    return;
  }
  std::vector<std::pair<QString, int32_t>> entries;
  for (int32_t rate : rates) entries.emplace_back(WmaRateText(rate), rate);
  panel.AddWmaRates(entries);
}

}  // namespace qm::ripping
