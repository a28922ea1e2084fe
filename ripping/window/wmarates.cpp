#include "wmarates.h"

#include <QComboBox>

#include "bass.h"
#include "extraction.h"
#include "maincontrols.h"
#include "modfunctions.h"

namespace qm::ripping {

void LoadWMAEncoderRates(MainControls& controls) {
  std::vector<int32_t> rates;
  if (!WmaEncoderRates(&rates)) {
    ShowErrorCode(QStringLiteral("Error: Can't find a codec"), BASS_ErrorGetCode());
    return;
  }
  for (int32_t rate : rates) controls.cmbWMAEncodingBitrate->addItem(WmaRateText(rate), rate);
  if (controls.cmbWMAEncodingBitrate->count() > 0)
    controls.cmbWMAEncodingBitrate->setCurrentIndex(0);
}

}  // namespace qm::ripping
