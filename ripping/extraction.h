// The parts of a track's file that every format's sink shares: its path, its WMA tags, the
// program's own encoders and the WMA encoder's rates.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "encodercommand.h"
#include "ripcontext.h"

namespace qm::encoders {
class PcmEncoder;
}

namespace qm::ripping {

// Bytes per read for the in-process formats, and for the external encoders.
constexpr int kWaveReadBytes = 20000;
constexpr int kConverterReadBytes = 0x40000;

// The WMA tag names by value box, as the window sets MainState::WmaTagNames at start-up.
inline constexpr char kWmaTagNameList[] =
    "Title,Author,WM/AlbumTitle,Description,Rating,Copyright,WM/Genre,WM/Year";
void SetWmaTagNames(MainState& state);

// WMA tags as name and text, in the order of the tag boxes.
using WmaTagList = std::vector<std::pair<QString, QString>>;
// The WMA tags of track `number` (1-based): the boxes' texts, a box that still shows its
// placeholder giving the disc's value; none when WMA tags are off.
WmaTagList WmaTrackTags(RipContext& ctx, int number);

// The program's own encoder of `format` (FLAC or Opus) at `setting`, writing track `number`
// (1-based) to `path`; nullptr with `error` set. Opus streams are numbered kOpusSerialBase +
// number.
constexpr int32_t kOpusSerialBase = 0x51520000;
std::unique_ptr<encoders::PcmEncoder> OpenLibraryEncoder(OutputFormat format, int setting,
                                                         int number, const QString& path,
                                                         QString* error);

// Where the context's folder keeps track `track` (0-based) in `format`: the name the job gave the
// track, else TRACK<n>.<extension>.
QString TrackPath(RipContext& ctx, int32_t track, OutputFormat format);

// The WMA encoder's bitrates for 44100 Hz stereo, in bits per second; false when no encoder is
// available (the engine's error code stays readable).
bool WmaEncoderRates(std::vector<int32_t>* rates);
// A rate as the bitrate list shows it: kbit/s with the locale's digit grouping, then " Kbps".
QString WmaRateText(int32_t bitsPerSecond);

}  // namespace qm::ripping
