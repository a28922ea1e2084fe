/*
 * Rips one CD track to a PCM WAVE file. The track is opened as a decoding BASS stream whose format
 * fills the header, and each block that ReadTrack delivers is appended while its length is summed.
 * Only after reading has ended are the sizes patched and the file put under its name, so a failure
 * on the way leaves an older file untouched. A stop is not a failure: the shorter file is kept.
 */
#include "dialogservice.h"
#include "enginehandles.h"
#include "errorlog.h"
#include "extraction.h"
#include "modfunctions.h"
#include "rippinglog.h"
#include "ripproof.h"
#include "trackreader.h"
#include "wavewriter.h"

namespace qm::ripping {

namespace {

const QString kModule = QStringLiteral("frmDemo");
const QString kRoutine = QStringLiteral("ExtractAudioTrack");

TrackOutcome RoutineFailure(int32_t number, const QString& description) {
  qCWarning(lcRipping) << "WAV extraction failed:" << number << description;
  ShowRoutineError(kModule, kRoutine, number, description);
  return {TrackResult::Failed, description};
}

TrackOutcome FileFailure(const FileError& error, const QString& path) {
  return RoutineFailure(error.number, path + QStringLiteral(": ") + error.description);
}

}  // namespace

TrackOutcome CdStreamFailure() {
  // Read before the box opens, because a BASS call made while it is up would replace the last
  // error.
  const int code = BASS_ErrorGetCode();
  Dialogs().MessageBox(nullptr, QStringLiteral("Unable to Create CD Stream!"), kAppTitle,
                       DlgIcon::None, DlgButtons::Ok);
  return {TrackResult::Failed,
          QStringLiteral("Unable to Create CD Stream! (%1 %2)").arg(BassErrorText(code)).arg(code)};
}

TrackOutcome ExtractAudioTrackToWav(RipContext& ctx, int32_t lTrack) {
  MainState& state = ctx.State();
  const QString path = TrackPath(ctx, lTrack, OutputFormat::Wav);

  // The guards from here on are locals, destroyed in reverse order on every return, so the door
  // lock outlives the stream that reads from the drive.
  DoorLock door(state.CurrentDrive);
  state.CurrentChannel = BASS_CD_StreamCreate(state.CurrentDrive, static_cast<DWORD>(lTrack),
                                              BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!state.CurrentChannel) return CdStreamFailure();
  StreamOwner stream(state.CurrentChannel);
  WindowDisabled windowOff(ctx);
  TransferBufferLease buffer(state, kWaveReadBytes);

  BASS_ChannelGetInfo(stream.get(), &state.ChannelInfo);
  DWORD frequency = 0, volume = 0;
  int pan = 0;
  BASS_ChannelGetAttributes(stream.get(), &frequency, &volume, &pan);
  state.WaveChannels =
      FillWaveHeader(state.WaveHeader, state.ChannelInfo.chans, frequency, state.ChannelInfo.flags);

  WaveFile file;
  FileError error;
  if (!file.Open(path, &error) || !file.WriteHeader(state.WaveHeader, &error))
    return FileFailure(error, path);

  uint32_t dataBytes = 0;  // every byte a read returned is written, so this is the data size
  const ReadOutcome read =
      ReadTrack(ctx, stream.get(), buffer.data(), kWaveReadBytes, [&](const char* data, DWORD got) {
        // Blocks of 1000 and 500 bytes leave 1500 here, which PatchSizes stores as data size 1500
        // and RIFF size 1536. Counting ahead of the append does no harm: if it fails, the function
        // returns before the sizes are used.
        dataBytes += got;
        return file.Append(data, got, &error);
      });
  if (read.end == TrackReadEnd::ReadFailed)
    return RoutineFailure(read.code,
                          QStringLiteral("The CD could not be read: ") + BassErrorText(read.code));
  if (read.end == TrackReadEnd::SinkFailed) return FileFailure(error, path);
  stream.Free();

  // A file whose sizes could not be set is not a valid WAVE file: report it, never count it.
  if (!file.PatchSizes(dataBytes, &error) || !file.Commit(&error)) return FileFailure(error, path);
  // The result comes from read.end, so the request can be cleared first and does not carry over to
  // the next track.
  state.StopRequested = false;
  return {read.end == TrackReadEnd::Stopped ? TrackResult::Stopped : TrackResult::Written, {}};
}

}  // namespace qm::ripping
