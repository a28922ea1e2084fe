// The window's WMA bitrate list.
#pragma once

namespace qm {
class FormatPanel;
}

namespace qm::ripping {

// Fills the format panel's WMA bitrate list (text per WmaRateText, bits per second behind each)
// and selects its first entry; reports a missing encoder.
void LoadWMAEncoderRates(FormatPanel& panel);

}  // namespace qm::ripping
