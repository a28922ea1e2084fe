// The three extraction routines of the ripping job. Each reports its own failures (message boxes
// through the dialog service, or the conversion error log) and tells the job whether its file
// was written completely.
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

// Bytes per read of the WAV and WMA routines, and of the external-encoder pump.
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

// The failure of a track whose stream the engine cannot create: the box the user sees, and the
// outcome naming the engine's error. Read the error code right after the failed call.
TrackOutcome CdStreamFailure();

// Copies track lTrack (0-based) of the current drive to <folder>/TRACK<lTrack+1>.WAV.
TrackOutcome ExtractAudioTrackToWav(RipContext& ctx, int32_t lTrack);

// Encodes track lTrack to <folder>/TRACK<lTrack+1>.WMA at lngBitrate bits per second.
TrackOutcome ExtractAudioTrackToWMA(RipContext& ctx, int32_t lTrack, int32_t lngBitrate);

// Encodes track lTrack with the program's own encoder of `format` (FLAC or Opus) at `setting`
// (the FLAC compression level, or the Opus bitrate in kbit/s). A file that could not be finished
// is removed.
TrackOutcome ExtractAudioTrackWithLibrary(RipContext& ctx, int32_t lTrack, OutputFormat format,
                                          int setting);

// The program's own encoder of `format` (FLAC or Opus) at `setting`, writing track `number`
// (1-based) to `path`; nullptr with `error` set. Opus streams are numbered kOpusSerialBase +
// number.
constexpr int32_t kOpusSerialBase = 0x51520000;
std::unique_ptr<encoders::PcmEncoder> OpenLibraryEncoder(OutputFormat format, int setting,
                                                         int number, const QString& path,
                                                         QString* error);

// Runs an external encoder on track `track` (0-based) of the current drive at `kbps` kbit/s,
// writing outfile. Leaves the engine initialised.
TrackOutcome Converter(RipContext& ctx, int32_t track, EncoderCode code, int kbps,
                       const QString& outfile);

// Where the context's folder keeps track `track` (0-based) in `format`: the name the job gave the
// track, else TRACK<n>.<extension>.
QString TrackPath(RipContext& ctx, int32_t track, OutputFormat format);

// Tells the user once per job that an encoder program is not installed, and which package has it.
void ReportMissingEncoder(RipContext& ctx, const QString& program);

// The WMA encoder's bitrates for 44100 Hz stereo, in bits per second; false when no encoder is
// available (the engine's error code stays readable).
bool WmaEncoderRates(std::vector<int32_t>* rates);
// A rate as the bitrate list shows it: kbit/s with the locale's digit grouping, then " Kbps".
QString WmaRateText(int32_t bitsPerSecond);

}  // namespace qm::ripping
