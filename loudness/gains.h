// The gains players apply, drawn from a measurement: ReplayGain 2.0 (reference -18 LUFS) and the
// Opus R128 header gains (Q7.8 relative to -23 LUFS), with the texts their tags hold.
#pragma once

#include <cstdint>
#include <string>

#include "loudnessmeter.h"

namespace qm::loudness {

constexpr double kReplayGainReferenceLufs = -18.0;
constexpr double kR128ReferenceLufs = -23.0;

// Decibels to add to reach the ReplayGain reference.
double ReplayGainDb(const Measurement& m);
// "-6.52 dB": two decimals, a point whatever the locale, never "-0.00".
std::string GainText(double db);
// The peak as a linear amplitude with six decimals: "0.988553".
std::string PeakText(double linearPeak);
// The R128_TRACK_GAIN / R128_ALBUM_GAIN value: (-23 LUFS - loudness) in 1/256 dB, rounded and
// held to the 16-bit range the field has.
int16_t R128Gain(const Measurement& m);
// "-11.48 LUFS, true peak -0.31 dBTP" for the rip log.
std::string LogText(const Measurement& m);

}  // namespace qm::loudness
