// The window's WMA bitrate list.
#pragma once

namespace qm {
struct MainControls;
}

namespace qm::ripping {

// Fills cmbWMAEncodingBitrate (text per WmaRateText, item data in bits per second) and selects
// the first entry; reports a missing encoder.
void LoadWMAEncoderRates(MainControls& controls);

}  // namespace qm::ripping
