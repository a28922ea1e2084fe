#include <sys/stat.h>

#include <vector>

#include "dialogservice.h"
#include "encodercommand.h"
#include "enginehandles.h"
#include "errorlog.h"
#include "extraction.h"
#include "modfunctions.h"
#include "rippinglog.h"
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

// What is known of the output file before the encoder runs: a file it wrote must differ.
struct FileStamp {
  bool exists = false;
  struct stat info {};
};

FileStamp StampOf(const QString& path) {
  FileStamp stamp;
  stamp.exists = ::stat(path.toUtf8().constData(), &stamp.info) == 0;
  return stamp;
}

// An encoder that exits 0 may still have written nothing: no file, an empty one, or the file of
// an earlier rip left untouched.
bool EncoderWroteFile(const FileStamp& before, const QString& path) {
  const FileStamp after = StampOf(path);
  if (!after.exists || after.info.st_size == 0) return false;
  if (!before.exists) return true;
  return after.info.st_ino != before.info.st_ino || after.info.st_dev != before.info.st_dev ||
         after.info.st_mtim.tv_sec != before.info.st_mtim.tv_sec ||
         after.info.st_mtim.tv_nsec != before.info.st_mtim.tv_nsec ||
         after.info.st_size != before.info.st_size;
}

TrackOutcome Failure(int32_t code, const QString& source, const QString& what) {
  AppendErrorLog(code != 0 ? code : BASS_ERROR_UNKNOWN, source);
  QString reason = what;
  if (!BassErrorText(code).isEmpty()) reason += QStringLiteral(" (") + BassErrorText(code) + ')';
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

  args.first() = programPath;
  std::vector<QByteArray> argBytes;
  for (const QString& arg : args) argBytes.push_back(arg.toUtf8());
  std::vector<const char*> argv;
  for (const QByteArray& arg : argBytes) argv.push_back(arg.constData());
  argv.push_back(nullptr);
  qCDebug(lcRipping) << "starting" << EncoderCommandLine(code, kbps, outfile);

  const FileStamp before = StampOf(outfile);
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
  stream.Free();

  if (read.end == TrackReadEnd::ReadFailed)
    return Failure(read.code, origfile, QStringLiteral("The CD could not be read"));
  // A stop ends an encoder that does not finish by itself: the track is stopped, not failed.
  if (stopped && !encoderOk && stopCode == BASS_ERROR_TIMEOUT) {
    qCWarning(lcRipping) << "the encoder" << program << "had to be ended after the stop";
    return {TrackResult::Stopped, {}};
  }
  if (!encoderOk)
    return Failure(
        stopCode, origfile,
        QStringLiteral("The encoder %1 ended with an error writing %2").arg(program, outfile));
  if (!EncoderWroteFile(before, outfile))
    return Failure(BASS_ERROR_CREATE, origfile,
                   QStringLiteral("The encoder %1 wrote no audio to %2").arg(program, outfile));
  return {stopped ? TrackResult::Stopped : TrackResult::Written, {}};
}

}  // namespace qm::ripping
