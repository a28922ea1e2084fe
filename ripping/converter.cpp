#include <vector>

#include "dialogservice.h"
#include "encodercommand.h"
#include "enginehandles.h"
#include "errorlog.h"
#include "extraction.h"
#include "modfunctions.h"
#include "outputfile.h"
#include "rippinglog.h"
#include "trackfile.h"
#include "trackreader.h"

namespace qm::ripping {

namespace {

// Stops and frees the stream in use and starts the engine afresh, floating-point off, so the
// encoders get 16-bit PCM.
void ResetEngine(MainState& state, int device) {
  if (state.CurrentChannel) {
    BASS_ChannelStop(state.CurrentChannel);
    BASS_StreamFree(state.CurrentChannel);
  }
  BASS_Free();
  if (!BASS_Init(device, 44100, 0, nullptr, nullptr))
    qCWarning(lcRipping) << "engine initialisation failed, code" << BASS_ErrorGetCode();
  BASS_SetConfig(BASS_CONFIG_FLOATDSP, 0);
}

}  // namespace

void ReportMissingEncoder(RipContext& ctx, const QString& program) {
  if (ctx.reportedOnce.contains(program)) return;
  ctx.reportedOnce.insert(program);
  const QString package = EncoderPackage(program);
  Dialogs().MessageBox(nullptr,
                       QStringLiteral("The encoder program \"%1\" was not found, so this track "
                                      "cannot be converted.\r\nInstall the package \"%2\" "
                                      "(apt install %2) and rip again.")
                           .arg(program, package),
                       kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
}

namespace {

TrackOutcome Failure(int32_t code, const QString& source, const QString& what) {
  AppendErrorLog(code != 0 ? code : BASS_ERROR_UNKNOWN, source);
  QString reason = what;
  if (!BassErrorText(code).isEmpty()) reason += QStringLiteral(" (") + BassErrorText(code) + ')';
  qCWarning(lcRipping) << reason << "code" << code << "track" << source;
  return {TrackResult::Failed, reason};
}

// A failure the encoder's own end or its file explains: the log keeps the engine's code, the
// user reads the cause.
TrackOutcome EncoderFailure(int32_t code, const QString& source, const QString& what,
                            const QString& cause) {
  if (cause.isEmpty()) return Failure(code, source, what);
  AppendErrorLog(code != 0 ? code : BASS_ERROR_UNKNOWN, source);
  const QString reason = what + QStringLiteral(": ") + cause;
  qCWarning(lcRipping) << reason << "code" << code << "track" << source;
  return {TrackResult::Failed, reason};
}

}  // namespace

TrackOutcome Converter(RipContext& ctx, int32_t track, EncoderCode code, int kbps,
                       const QString& outfile) {
  MainState& state = ctx.State();
  ResetEngine(state, ctx.EngineDevice());

  // The error log names the track by its engine index.
  const QString origfile = QString::number(track);
  QStringList args = EncoderArguments(code, kbps, outfile);
  if (args.isEmpty())
    return Failure(BASS_ERROR_ILLPARAM, origfile, QStringLiteral("Unknown encoder"));
  const QString program = args.first();
  const QString programPath = FindEncoderProgram(program);
  if (programPath.isEmpty()) {
    ReportMissingEncoder(ctx, program);
    return Failure(BASS_ERROR_FILEOPEN, origfile,
                   QStringLiteral("The encoder program \"%1\" was not found (package %2)")
                       .arg(program, EncoderPackage(program)));
  }
  state.CurrentChannel = BASS_CD_StreamCreate(state.CurrentDrive, static_cast<DWORD>(track),
                                              BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!state.CurrentChannel)
    return Failure(BASS_ErrorGetCode(), origfile, QStringLiteral("Unable to Create CD Stream!"));
  StreamOwner stream(state.CurrentChannel);

  // The encoder writes a hidden file beside outfile, renamed into place once it is checked: a
  // track that fails leaves no damaged file and keeps an older one, and a link at outfile is
  // replaced, never written through.
  OutputFile file;
  FileError fileError;
  if (!file.Create(outfile, &fileError) || !file.Close(&fileError))
    return Failure(BASS_ERROR_CREATE, origfile,
                   outfile + QStringLiteral(": ") + fileError.description);
  args = EncoderArguments(code, kbps, file.TempPath());
  args.first() = programPath;
  std::vector<QByteArray> argBytes;
  for (const QString& arg : args) argBytes.push_back(arg.toUtf8());
  std::vector<const char*> argv;
  for (const QByteArray& arg : argBytes) argv.push_back(arg.constData());
  argv.push_back(nullptr);
  qCDebug(lcRipping) << "starting" << EncoderCommandLine(code, kbps, file.TempPath());

  ctx.EncoderStarting();
  const HENCODE encoder = BASS_Encode_StartArgv(stream.get(), argv.data(), 0, nullptr, nullptr);
  const int startCode = BASS_ErrorGetCode();
  ctx.EncoderStarted();
  if (!encoder)
    return Failure(startCode, origfile,
                   QStringLiteral("The encoder %1 could not be started").arg(program));

  TransferBufferLease buffer(state, kConverterReadBytes);
  // Reading is what feeds the encoder; the blocks are only checksummed here.
  const ReadOutcome read = ReadTrack(ctx, stream.get(), buffer.data(), kConverterReadBytes,
                                     [](const char*, DWORD) { return true; });
  const bool stopped = read.end == TrackReadEnd::Stopped;
  const bool encoderOk = BASS_Encode_Stop(stream.get());
  const int stopCode = encoderOk ? 0 : BASS_ErrorGetCode();
  const QString ended = EncoderEndText(program);
  stream.Free();

  if (read.end == TrackReadEnd::ReadFailed)
    return Failure(read.code, origfile, QStringLiteral("The CD could not be read"));
  // A stop ends an encoder that does not finish by itself: the track is stopped, not failed,
  // and keeps what the encoder completed, if anything.
  const bool endedByStop = stopped && !encoderOk && stopCode == BASS_ERROR_TIMEOUT;
  if (endedByStop)
    qCWarning(lcRipping) << "the encoder" << program << "had to be ended after the stop";
  if (!encoderOk && !endedByStop)
    return EncoderFailure(
        stopCode, origfile,
        QStringLiteral("The encoder %1 ended with an error writing %2").arg(program, outfile),
        ended);
  const TrackTagSource tags{ctx.TagsEnabled() ? &ctx.disc : nullptr, track + 1};
  const FinishedFile done = FinishTrackFile(file, tags, stopped);
  if (done.end == FinishedFile::NotKept) return {TrackResult::Stopped, done.problem};
  if (done.end == FinishedFile::Failed)
    return EncoderFailure(BASS_ERROR_CREATE, origfile,
                          QStringLiteral("%1 from %2 was not kept").arg(outfile, program),
                          done.problem);
  return {stopped ? TrackResult::Stopped : TrackResult::Written, {}};
}

}  // namespace qm::ripping
