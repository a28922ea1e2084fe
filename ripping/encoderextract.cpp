#include "backgroundencoder.h"
#include "dialogservice.h"
#include "enginehandles.h"
#include "errorlog.h"
#include "extraction.h"
#include "flacencoder.h"
#include "modfunctions.h"
#include "opusencoder.h"
#include "outputfile.h"
#include "rippinglog.h"
#include "trackfile.h"
#include "trackreader.h"

namespace qm::ripping {

namespace {

// The unfinished file goes with its OutputFile: it never passes for a rip.
TrackOutcome EncoderFailure(const QString& description) {
  qCWarning(lcRipping).noquote() << "encoding failed:" << description;
  Dialogs().MessageBox(nullptr, description, kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
  return {TrackResult::Failed, description};
}

}  // namespace

// An Opus file's stream serial is its track's own, the same whichever rip writes it; libopusenc
// would draw one at random.
std::unique_ptr<encoders::PcmEncoder> OpenLibraryEncoder(OutputFormat format, int setting,
                                                         int number, const QString& path,
                                                         QString* error) {
  if (format == OutputFormat::Flac) return encoders::FlacEncoder::Create(path, setting, error);
  return encoders::OpusEncoder::Create(path, setting, error, kOpusSerialBase + number);
}

TrackOutcome ExtractAudioTrackWithLibrary(RipContext& ctx, int32_t lTrack, OutputFormat format,
                                          int setting) {
  MainState& state = ctx.State();
  const QString path = TrackPath(ctx, lTrack, format);
  DoorLock door(state.CurrentDrive);
  state.CurrentChannel = BASS_CD_StreamCreate(state.CurrentDrive, static_cast<DWORD>(lTrack),
                                              BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!state.CurrentChannel) return CdStreamFailure();
  StreamOwner stream(state.CurrentChannel);
  WindowDisabled windowOff(ctx);
  TransferBufferLease buffer(state, kWaveReadBytes);

  // The encoder writes the file by name; it goes in place only when it is complete.
  OutputFile file;
  FileError fileError;
  if (!file.Create(path, &fileError) || !file.Close(&fileError))
    return EncoderFailure(path + QStringLiteral(": ") + fileError.description);
  QString error;
  std::unique_ptr<encoders::PcmEncoder> library =
      OpenLibraryEncoder(format, setting, lTrack + 1, file.TempPath(), &error);
  if (!library) return EncoderFailure(path + QStringLiteral(": ") + error);
  // Reading and checksums go on while the blocks before are encoded.
  auto encoder = std::make_unique<encoders::BackgroundEncoder>(std::move(library));

  const ReadOutcome read =
      ReadTrack(ctx, stream.get(), buffer.data(), kWaveReadBytes, [&](const char* data, DWORD got) {
        file.Written(got);  // the encoder writes less; this paces the hint only
        return encoder->Write(data, got, &error);
      });
  stream.Free();
  state.StopRequested = false;
  if (read.end == TrackReadEnd::ReadFailed)
    return EncoderFailure(QStringLiteral("The CD could not be read: ") + BassErrorText(read.code));
  if (read.end == TrackReadEnd::SinkFailed)
    return EncoderFailure(path + QStringLiteral(": ") + error);
  if (!encoder->Finish(&error)) return EncoderFailure(path + QStringLiteral(": ") + error);
  encoder.reset();
  const bool stopped = read.end == TrackReadEnd::Stopped;
  const FinishedFile done =
      FinishTrackFile(file, {ctx.TagsEnabled() ? &ctx.disc : nullptr, lTrack + 1}, stopped);
  if (done.end == FinishedFile::NotKept) return {TrackResult::Stopped, done.problem};
  if (done.end == FinishedFile::Failed)
    return EncoderFailure(path + QStringLiteral(": ") + done.problem);
  return {stopped ? TrackResult::Stopped : TrackResult::Written, {}};
}

}  // namespace qm::ripping
