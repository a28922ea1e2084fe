/*
 * Rips one CD track to a WMA file through the BASS WMA encoder, and supplies the tags and bitrates
 * for it. The temporary output file is created and closed first; the encoder then opens it by
 * path, takes the tags and is fed each block from ReadTrack. Closing the encoder completes the
 * file, so that must come before Commit. A stop keeps the shorter file, while a failure shows a
 * message and commits nothing. SetWmaTagNames has to run before tags are collected, because boxes
 * without a name are skipped.
 */
#include <QLocale>

#include "dialogservice.h"
#include "enginehandles.h"
#include "errorlog.h"
#include "extraction.h"
#include "modfunctions.h"
#include "outputfile.h"
#include "rippinglog.h"
#include "trackreader.h"
#include "wmatags.h"

namespace qm::ripping {

namespace {

// Closes the encoder (completing the file) when it goes, unless closed already.
class WmaEncoder {
 public:
  explicit WmaEncoder(HWMENCODE handle) : m_handle(handle) {}
  ~WmaEncoder() { Close(); }
  WmaEncoder(const WmaEncoder&) = delete;
  WmaEncoder& operator=(const WmaEncoder&) = delete;
  HWMENCODE get() const { return m_handle; }
  // False when the file could not be completed (the engine's error code says why).
  bool Close() {
    // The handle is cleared on the first close, so the destructor's call does nothing after an
    // explicit one. A repeated call returns true whatever the first one reported.
    if (!m_handle) return true;
    BASS_WMA_EncodeClose(m_handle);
    m_handle = 0;
    return BASS_ErrorGetCode() == BASS_OK;
  }

 private:
  HWMENCODE m_handle;
};

// Callers fetch the engine's code and pass it in, so BASS calls made during the logging or the box
// cannot change what is reported.
TrackOutcome CodeFailure(const QString& text, int code) {
  qCWarning(lcRipping) << text << "code" << code;
  ShowErrorCode(text, code);
  return {TrackResult::Failed,
          QStringLiteral("%1 (%2 %3)").arg(text, BassErrorText(code)).arg(code)};
}

TrackOutcome FileFailure(const FileError& error, const QString& path) {
  const QString text = path + QStringLiteral(": ") + error.description;
  qCWarning(lcRipping) << "WMA file failed:" << text;
  ShowRoutineError(QStringLiteral("frmDemo"), QStringLiteral("ExtractAudioTrackToWMA"),
                   error.number, text);
  return {TrackResult::Failed, text};
}

void SetTags(RipContext& ctx, HWMENCODE encoder, int number) {
  // The UTF-8 temporaries live until the call returns, which keeps both pointers valid for its
  // length.
  for (const auto& [name, text] : WmaTrackTags(ctx, number))
    BASS_WMA_EncodeSetTag(encoder, name.toUtf8().constData(), text.toUtf8().constData());
  BASS_WMA_EncodeSetTag(encoder, "", "");
}

}  // namespace

// A box that still shows its placeholder gets the disc's value instead.
WmaTagList WmaTrackTags(RipContext& ctx, int number) {
  WmaTagList tags;
  if (!ctx.WmaTagsEnabled()) return tags;
  const MainState& state = ctx.State();
  for (int i = 0; i < 8; ++i) {
    const QString text = tagging::WmaTagText(i, ctx.WmaTagText(i), ctx.disc, number);
    // A box with no text gives no tag at all, not an empty one.
    if (text.isEmpty()) continue;
    // An empty name would end the tag list early.
    if (state.WmaTagNames[i].isEmpty()) {
      qCWarning(lcRipping) << "no WMA tag name for box" << i;
      continue;
    }
    tags.emplace_back(state.WmaTagNames[i], text);
  }
  return tags;
}

void SetWmaTagNames(MainState& state) {
  const QStringList names = QString::fromLatin1(kWmaTagNameList).split(QLatin1Char(','));
  // Bounded both ways: a list of 6 names would set entries 0 to 5 and leave 6 and 7 as they were,
  // and names past the eighth are ignored. Names are not trimmed.
  for (int i = 0; i < 8 && i < names.size(); ++i) state.WmaTagNames[i] = names[i];
}

TrackOutcome ExtractAudioTrackToWMA(RipContext& ctx, int32_t lTrack, int32_t lngBitrate) {
  MainState& state = ctx.State();
  const QString path = TrackPath(ctx, lTrack, OutputFormat::Wma);

  DoorLock door(state.CurrentDrive);
  state.CurrentChannel = BASS_CD_StreamCreate(state.CurrentDrive, static_cast<DWORD>(lTrack),
                                              BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE);
  if (!state.CurrentChannel)
    return CodeFailure(QStringLiteral("Unable to Create CD Stream!"), BASS_ErrorGetCode());
  StreamOwner stream(state.CurrentChannel);
  WindowDisabled windowOff(ctx);
  TransferBufferLease buffer(state, kWaveReadBytes);

  // The encoder writes the file by name; it goes in place only when it is complete. A file that
  // cannot be created is the encoder's failure to open its output, with the engine's code for it.
  OutputFile file;
  FileError fileError;
  // Creating the file shows that the path can be written; closing it at once leaves it free for
  // the encoder, which opens it by name.
  if (!file.Create(path, &fileError) || !file.Close(&fileError)) {
    TrackOutcome outcome = CodeFailure(
        QStringLiteral("An error occured while opening output file."), BASS_ERROR_CREATE);
    outcome.reason += QStringLiteral(": ") + path + QStringLiteral(": ") + fileError.description;
    return outcome;
  }
  // Declared after the output file and so destroyed before it: on an early return the encoder lets
  // go of the temporary file before OutputFile's destructor runs. The 44100 matches the rate
  // WmaEncoderRates asks about.
  WmaEncoder encoder(BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD,
                                             static_cast<DWORD>(lngBitrate),
                                             file.TempPath().toUtf8().constData()));
  if (!encoder.get()) {
    TrackOutcome outcome = CodeFailure(
        QStringLiteral("An error occured while opening output file."), BASS_ErrorGetCode());
    outcome.reason += QStringLiteral(": ") + path;
    return outcome;
  }
  // Tags must be set before the first audio is written. lTrack counts from 0, so lTrack 0 is
  // tagged as track 1.
  SetTags(ctx, encoder.get(), lTrack + 1);

  const ReadOutcome read =
      ReadTrack(ctx, stream.get(), buffer.data(), kWaveReadBytes, [&](const char* data, DWORD got) {
        file.Written(got);  // the encoder writes less; this paces the hint only
        // A false here ends the read as SinkFailed, and the engine's code is fetched below.
        return BASS_WMA_EncodeWrite(encoder.get(), data, got) != FALSE;
      });
  if (read.end == TrackReadEnd::ReadFailed) {
    const QString description =
        QStringLiteral("The CD could not be read: ") + BassErrorText(read.code);
    qCWarning(lcRipping) << description;
    ShowRoutineError(QStringLiteral("frmDemo"), QStringLiteral("ExtractAudioTrackToWMA"), read.code,
                     description);
    return {TrackResult::Failed, description};
  }
  state.StopRequested = false;
  if (read.end == TrackReadEnd::SinkFailed) {
    // The code is taken before Close, whose own engine call would replace it.
    const TrackOutcome outcome = CodeFailure(
        QStringLiteral("An error occured while encoding WMA data."), BASS_ErrorGetCode());
    encoder.Close();
    return outcome;
  }
  // Closed here and not left to the destructor, so that a file the encoder could not complete is
  // never committed.
  if (!encoder.Close()) {
    TrackOutcome outcome = CodeFailure(
        QStringLiteral("An error occured while writing the WMA file."), BASS_ErrorGetCode());
    outcome.reason += QStringLiteral(": ") + path;
    return outcome;
  }
  if (!file.Commit(&fileError)) return FileFailure(fileError, path);
  return {read.end == TrackReadEnd::Stopped ? TrackResult::Stopped : TrackResult::Written, {}};
}

bool WmaEncoderRates(std::vector<int32_t>* rates) {
  // The engine's list ends with a 0. Rates are appended to what the vector already holds; on
  // failure it is unchanged and the caller can still read the engine's code.
  const DWORD* list = BASS_WMA_EncodeGetRates(44100, 0);
  if (!list) return false;
  for (; *list; ++list) rates->push_back(static_cast<int32_t>(*list));
  return true;
}

QString WmaRateText(int32_t bitsPerSecond) {
  // Dividing by 1000.0 keeps the fraction for rounding: 191999 gives 192, where integer division
  // would give 191. The digits follow the system locale.
  const qlonglong kbps = RoundHalfEven(bitsPerSecond / 1000.0);
  return QLocale::system().toString(kbps) + QStringLiteral(" Kbps");
}

}  // namespace qm::ripping
