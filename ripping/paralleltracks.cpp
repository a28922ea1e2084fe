#include "paralleltracks.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <utility>

#include "encodercommand.h"
#include "enginehandles.h"
#include "enginetrack.h"
#include "errorlog.h"
#include "extraction.h"
#include "outputfile.h"
#include "pcmencoder.h"
#include "rippinglog.h"
#include "trackfile.h"
#include "trackloop.h"
#include "wavewriter.h"

namespace qm::ripping {

namespace {

QString WithCode(const QString& text, int code) {
  return QStringLiteral("%1 (%2 %3)").arg(text, BassErrorText(code)).arg(code);
}

// One read of `stream`: the bytes read, or kReadFailed (the engine's error code says why); 0 at
// the stream's end (`ended` set).
DWORD ReadNextBlock(HSTREAM stream, void* buffer, DWORD bytes, bool* ended) {
  *ended = BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
  if (*ended) return 0;
  const DWORD got = BASS_ChannelGetData(stream, buffer, bytes);
  if (got == 0) *ended = BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED;
  return got;
}

// The program's own WAVE writer: header first, sizes set when the track ends.
class WaveSink : public TrackSink {
 public:
  bool Open(const QString& path, QString* reason) {
    m_path = path;
    WaveHeaderRecord header;
    FillWaveHeader(header, 2, 44100, 0);
    return Check(m_file.Open(path, &m_error) && m_file.WriteHeader(header, &m_error), reason);
  }
  bool Write(const PcmBlock& block, QString* reason) override {
    m_bytes += static_cast<uint32_t>(block.size());
    return Check(m_file.Append(block.data(), block.size(), &m_error), reason);
  }
  bool Finish(bool, QString* reason) override {
    return Check(m_file.PatchSizes(m_bytes, &m_error) && m_file.Commit(&m_error), reason);
  }
  // The temporary file goes with the sink.
  void Abort() override {}

 private:
  bool Check(bool ok, QString* reason) {
    if (ok) return true;
    *reason = m_path + QStringLiteral(": ") + m_error.description;
    m_message =
        TrackMessage::OfRoutine(QStringLiteral("ExtractAudioTrack"), m_error.number, *reason);
    qCWarning(lcRipping) << "WAV extraction failed:" << m_error.number << *reason;
    return false;
  }
  QString m_path;
  WaveFile m_file;
  FileError m_error;
  uint32_t m_bytes = 0;
};

// The WMA encoder writes a temporary file, renamed into place when the track ends.
class WmaSink : public TrackSink {
  inline static const QString kOpenFailed =
      QStringLiteral("An error occured while opening output file.");
  inline static const QString kEncodeFailed =
      QStringLiteral("An error occured while encoding WMA data.");

 public:
  bool Open(const QString& path, int32_t bitrate, const WmaTagList& tags, QString* reason) {
    FileError error;
    if (!m_file.Create(path, &error) || !m_file.Close(&error)) {
      *reason = WithCode(kOpenFailed, BASS_ERROR_CREATE) + QStringLiteral(": ") + path +
                QStringLiteral(": ") + error.description;
      m_message = TrackMessage::WithCode(kOpenFailed, BASS_ERROR_CREATE);
      return false;
    }
    m_handle = BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, static_cast<DWORD>(bitrate),
                                       m_file.TempPath().toUtf8().constData());
    if (!m_handle) {
      const int code = BASS_ErrorGetCode();
      *reason = WithCode(kOpenFailed, code) + QStringLiteral(": ") + path;
      m_message = TrackMessage::WithCode(kOpenFailed, code);
      return false;
    }
    for (const auto& [name, text] : tags)
      BASS_WMA_EncodeSetTag(m_handle, name.toUtf8().constData(), text.toUtf8().constData());
    BASS_WMA_EncodeSetTag(m_handle, "", "");
    return true;
  }
  ~WmaSink() override { Abort(); }
  bool Write(const PcmBlock& block, QString* reason) override {
    m_file.Written(block.size());  // the encoder writes less; this paces the hint only
    if (BASS_WMA_EncodeWrite(m_handle, block.data(), static_cast<DWORD>(block.size()))) return true;
    const int code = BASS_ErrorGetCode();
    *reason = WithCode(kEncodeFailed, code);
    m_message = TrackMessage::WithCode(kEncodeFailed, code);
    return false;
  }
  bool Finish(bool, QString* reason) override {
    BASS_WMA_EncodeClose(m_handle);
    m_handle = 0;
    const int code = BASS_ErrorGetCode();
    if (code != BASS_OK) {
      const QString text = QStringLiteral("An error occured while writing the WMA file.");
      *reason = WithCode(text, code) + QStringLiteral(": ") + m_file.FinalPath();
      m_message = TrackMessage::WithCode(text, code);
      return false;
    }
    FileError error;
    if (m_file.Commit(&error)) return true;
    *reason = m_file.FinalPath() + QStringLiteral(": ") + error.description;
    m_message =
        TrackMessage::OfRoutine(QStringLiteral("ExtractAudioTrackToWMA"), error.number, *reason);
    return false;
  }
  void Abort() override {
    if (m_handle) BASS_WMA_EncodeClose(m_handle);
    m_handle = 0;
  }

 private:
  OutputFile m_file;
  HWMENCODE m_handle = 0;
};

// FLAC and Opus by the program's own encoders, into a temporary file renamed into place when the
// track ends.
class LibrarySink : public TrackSink {
 public:
  explicit LibrarySink(std::shared_ptr<const metadata::DiscMetadata> tags)
      : m_tags(std::move(tags)) {}
  bool Open(OutputFormat format, int setting, int number, const QString& path, QString* reason) {
    m_number = number;
    FileError error;
    if (!m_file.Create(path, &error) || !m_file.Close(&error))
      return Fail(path + QStringLiteral(": ") + error.description, reason);
    QString why;
    m_encoder = OpenLibraryEncoder(format, setting, number, m_file.TempPath(), &why);
    if (m_encoder) return true;
    return Fail(path + QStringLiteral(": ") + why, reason);
  }
  bool Write(const PcmBlock& block, QString* reason) override {
    m_file.Written(block.size());  // the encoder writes less; this paces the hint only
    QString why;
    if (m_encoder->Write(block.data(), block.size(), &why)) return true;
    return Fail(m_file.FinalPath() + QStringLiteral(": ") + why, reason);
  }
  // A stopped track is finished as it stands: a valid shorter file.
  bool Finish(bool complete, QString* reason) override {
    QString why;
    if (!m_encoder->Finish(&why))
      return Fail(m_file.FinalPath() + QStringLiteral(": ") + why, reason);
    m_encoder.reset();
    const FinishedFile done = FinishTrackFile(m_file, {m_tags.get(), m_number}, !complete);
    if (done.end == FinishedFile::InPlace) return true;
    m_notKept = done.end == FinishedFile::NotKept;
    if (!m_notKept) return Fail(m_file.FinalPath() + QStringLiteral(": ") + done.problem, reason);
    *reason = done.problem;
    return false;
  }
  bool NotKept() const override { return m_notKept; }
  // The encoder and the temporary file go with the sink.
  void Abort() override {}

 private:
  bool Fail(const QString& description, QString* reason) {
    qCWarning(lcRipping).noquote() << "encoding failed:" << description;
    *reason = description;
    m_message = TrackMessage::InBox(description, DlgIcon::Exclamation);
    return false;
  }
  std::shared_ptr<const metadata::DiscMetadata> m_tags;
  int m_number = 0;
  bool m_notKept = false;
  OutputFile m_file;
  std::unique_ptr<encoders::PcmEncoder> m_encoder;
};

// An encoder process on a channel of its own that delivers nothing: the worker hands it the
// track's PCM with BASS_Encode_Write, so the reader never waits for the process. The encoder
// writes a hidden file beside the track's, renamed into place once it is tagged and checked.
class EncoderSink : public TrackSink {
 public:
  EncoderSink(int32_t index, std::shared_ptr<const metadata::DiscMetadata> tags)
      : m_source(QString::number(index)), m_number(index + 1), m_tags(std::move(tags)) {}
  ~EncoderSink() override { Abort(); }
  // args: the command with the track's file last; the temporary file takes its place.
  bool Start(QStringList args, QString* reason) {
    m_program = QFileInfo(args.first()).fileName();
    m_outfile = args.last();
    FileError error;
    if (!m_file.Create(m_outfile, &error) || !m_file.Close(&error))
      return Fail(BASS_ERROR_CREATE, m_outfile + QStringLiteral(": ") + error.description, reason);
    args.last() = m_file.TempPath();
    m_channel = BASS_StreamCreate(44100, 2, BASS_STREAM_DECODE, STREAMPROC_DUMMY, nullptr);
    if (!m_channel)
      return Fail(BASS_ErrorGetCode(), QStringLiteral("Unable to Create CD Stream!"), reason);
    std::vector<QByteArray> bytes;
    for (const QString& arg : args) bytes.push_back(arg.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& arg : bytes) argv.push_back(arg.constData());
    argv.push_back(nullptr);
    if (BASS_Encode_StartArgv(m_channel, argv.data(), 0, nullptr, nullptr)) return true;
    return Fail(BASS_ErrorGetCode(),
                QStringLiteral("The encoder %1 could not be started").arg(m_program), reason);
  }
  bool Write(const PcmBlock& block, QString* reason) override {
    if (BASS_Encode_Write(m_channel, block.data(), static_cast<DWORD>(block.size()))) return true;
    Stop();
    return Fail(BASS_ERROR_CREATE, EndedText(), reason, m_ended);
  }
  bool Finish(bool complete, QString* reason) override {
    int code = BASS_OK;
    // A stop ends an encoder that does not finish by itself: the track is stopped, not failed,
    // and keeps what the encoder completed, if anything. The worker may see the stop before the
    // job's Interrupt reaches this sink; the encoder is told here, or it would be given the
    // drain time of a complete track.
    if (!complete) Interrupt();
    if (!Stop(&code) && (complete || code != BASS_ERROR_TIMEOUT))
      return Fail(code, EndedText(), reason, m_ended);
    const FinishedFile done = FinishTrackFile(m_file, {m_tags.get(), m_number}, !complete);
    if (done.end == FinishedFile::InPlace) return true;
    if (done.end == FinishedFile::NotKept) {
      m_notKept = true;
      *reason = done.problem;
      return false;
    }
    return Fail(BASS_ERROR_CREATE,
                QStringLiteral("%1 from %2 was not kept").arg(m_outfile, m_program), reason,
                done.problem);
  }
  bool NotKept() const override { return m_notKept; }
  // The track failed: its encoder gets no time to take what is left.
  void Abort() override {
    Interrupt();
    Stop();
  }
  // A write waiting for an encoder that takes nothing returns, so that the stop is seen.
  void Interrupt() override {
    std::lock_guard lock(m_channelMutex);
    if (m_channel) BASS_Encode_Interrupt(m_channel);
  }

 private:
  // Closes the encoder's input and waits for it; true when it ended well.
  bool Stop(int* code = nullptr) {
    HSTREAM channel = 0;
    {
      std::lock_guard lock(m_channelMutex);
      channel = std::exchange(m_channel, 0);
    }
    if (!channel) return true;
    const bool ok = BASS_Encode_Stop(channel);
    if (code) *code = BASS_ErrorGetCode();
    m_ended = EncoderEndText(m_program);
    BASS_StreamFree(channel);
    return ok;
  }
  QString EndedText() const {
    return QStringLiteral("The encoder %1 ended with an error writing %2")
        .arg(m_program, m_outfile);
  }
  // The log keeps the engine's code; the user reads the cause when there is one.
  bool Fail(int code, const QString& what, QString* reason, const QString& cause = {}) {
    AppendErrorLog(code != 0 ? code : BASS_ERROR_UNKNOWN, m_source);
    *reason = what;
    if (!cause.isEmpty())
      *reason += QStringLiteral(": ") + cause;
    else if (!BassErrorText(code).isEmpty())
      *reason += QStringLiteral(" (") + BassErrorText(code) + ')';
    qCWarning(lcRipping) << *reason << "code" << code << "track" << m_source;
    return false;
  }
  QString m_source, m_program, m_outfile, m_ended;
  int m_number;
  std::shared_ptr<const metadata::DiscMetadata> m_tags;
  OutputFile m_file;
  std::mutex m_channelMutex;  // m_channel, which Interrupt reads on another thread
  HSTREAM m_channel = 0;
  bool m_notKept = false;
};

}  // namespace

bool CdTrackSource::Open(int32_t index, QString* reason) {
  Close();
  m_index = index;
  m_stream = BASS_CD_StreamCreate(m_drive, EngineTrack(index), BASS_STREAM_DECODE);
  m_delivered = 0;
  if (m_stream) {
    const QWORD length = BASS_StreamGetLength(m_stream);
    m_length = length == static_cast<QWORD>(-1) ? 0 : length;
    return true;
  }
  Failed(true, BASS_ErrorGetCode());
  *reason = WithCode(QStringLiteral("Unable to Create CD Stream!"), m_code);
  return false;
}

bool CdTrackSource::Read(PcmBlock* block, QString* reason) {
  block->resize(m_blockBytes);
  // No encoder is fed from this stream, so nothing holds its data back: read until data or end.
  bool ended = false;
  DWORD got = 0;
  while (got == 0 && !ended) got = ReadNextBlock(m_stream, block->data(), m_blockBytes, &ended);
  if (got != kReadFailed && got == 0 && m_delivered != m_length) {
    // The end came early: the stream went away (its handle is gone) or stopped short.
    const bool gone = BASS_StreamGetLength(m_stream) == static_cast<QWORD>(-1);
    Failed(false, gone ? BASS_ERROR_HANDLE : BASS_ERROR_POSITION);
    *reason = QStringLiteral("The CD could not be read: ") + BassErrorText(m_code) +
              QStringLiteral(" (the track ended after %1 of its %2 bytes)")
                  .arg(m_delivered)
                  .arg(m_length);
    return false;
  }
  if (got == kReadFailed) {
    Failed(false, BASS_ErrorGetCode());
    *reason = QStringLiteral("The CD could not be read: ") + BassErrorText(m_code);
    return false;
  }
  m_delivered += got;
  block->resize(got);
  return true;
}

void CdTrackSource::Close() {
  if (m_stream) BASS_StreamFree(m_stream);
  m_stream = 0;
}

std::vector<int> CdTrackSource::Issues() const {
  if (!m_stream) return {};
  const DWORD count = BASS_CD_StreamGetIssues(m_stream, nullptr, 0);
  if (count == 0 || count == static_cast<DWORD>(-1)) return {};
  std::vector<BASS_CD_ISSUE> issues(count);
  const DWORD got = BASS_CD_StreamGetIssues(m_stream, issues.data(), count);
  std::vector<int> sectors;
  for (DWORD i = 0; i < std::min(got, count); ++i) sectors.push_back(issues[i].sector);
  return sectors;
}

void CdTrackSource::Failed(bool opening, int code) {
  m_openFailed = opening;
  m_code = code;
  qCWarning(lcRipping) << (opening ? "no stream for track" : "read failed in track") << m_index
                       << "code" << code;
  if (m_format && !EncoderProgramOf({m_format, true, {}}).isEmpty())
    AppendErrorLog(code != 0 ? code : BASS_ERROR_UNKNOWN, QString::number(m_index));
}

std::optional<TrackMessage> CdTrackSource::FailureMessage() const {
  if (!m_format) return std::nullopt;
  const QString noStream = QStringLiteral("Unable to Create CD Stream!");
  const QString unread = QStringLiteral("The CD could not be read: ") + BassErrorText(m_code);
  switch (*m_format) {
    case OutputFormat::Wav:
      if (m_openFailed) return TrackMessage::InBox(noStream);
      return TrackMessage::OfRoutine(QStringLiteral("ExtractAudioTrack"), m_code, unread);
    case OutputFormat::Wma:
      if (m_openFailed) return TrackMessage::WithCode(noStream, m_code);
      return TrackMessage::OfRoutine(QStringLiteral("ExtractAudioTrackToWMA"), m_code, unread);
    case OutputFormat::Flac:
    case OutputFormat::Opus:
      if (m_openFailed) return TrackMessage::InBox(noStream);
      return TrackMessage::InBox(unread, DlgIcon::Exclamation);
    default: return std::nullopt;  // the external encoders' failures go to the error log
  }
}

DWORD ReadBlockBytes(const RipFormat& format) {
  return EncoderProgramOf(format).isEmpty() ? kWaveReadBytes : kConverterReadBytes;
}

QString EncoderProgramOf(const RipFormat& format) {
  if (!format.format) return {};
  const std::optional<EncoderCode> code = EncoderFor(*format.format, format.cbr);
  if (!code) return {};
  const QStringList args = EncoderArguments(*code, 0, {});
  return args.isEmpty() ? QString() : args.first();
}

namespace {

// The encoder processes of MP3 and OGG, as the one-track-at-a-time job starts them.
SinkFactory EncoderSinks(const SinkSetup& setup, QString* reason) {
  const OutputFormat format = *setup.format.format;
  const OutputFormatInfo& spec = FormatInfo(format);
  const std::optional<EncoderCode> code = EncoderFor(format, setup.format.cbr);
  // A format without a list (the iPod's) has its one bitrate whatever its panel says.
  const std::optional<int32_t> kbps = spec.fixedKbps ? spec.fixedKbps : setup.format.bitrate;
  if (!code || !kbps) {
    *reason =
        QStringLiteral("no encoder or bitrate is selected for %1").arg(QLatin1String(spec.name));
    return {};
  }
  return [targets = setup.targets, code = *code, kbps = *kbps, tags = setup.tags](
             int32_t index, TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
    QString* why = &failure->reason;
    QStringList args = EncoderArguments(code, kbps, targets.at(index).path);
    const QString program = args.first();
    args.first() = FindEncoderProgram(program);
    if (args.first().isEmpty()) {
      AppendErrorLog(BASS_ERROR_FILEOPEN, QString::number(index));
      *why = QStringLiteral("The encoder program \"%1\" was not found (package %2)")
                 .arg(program, EncoderPackage(program));
      return nullptr;
    }
    auto sink = std::make_unique<EncoderSink>(index, tags);
    if (!sink->Start(args, why)) return nullptr;
    return sink;
  };
}

}  // namespace

SinkFactory MakeSinkFactory(const SinkSetup& setup, QString* reason) {
  if (!setup.format.format) {
    *reason = QStringLiteral("no output format is selected");
    return {};
  }
  const OutputFormat format = *setup.format.format;
  switch (format) {
    case OutputFormat::Wav:
      return [targets = setup.targets](int32_t index,
                                       TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
        auto sink = std::make_unique<WaveSink>();
        if (sink->Open(targets.at(index).path, &failure->reason)) return sink;
        failure->message = sink->Message();
        return nullptr;
      };
    case OutputFormat::Wma: {
      if (!setup.format.bitrate) {
        *reason = QStringLiteral("no WMA bitrate is available");
        return {};
      }
      return [targets = setup.targets, bitrate = *setup.format.bitrate](
                 int32_t index, TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
        const TrackTarget& target = targets.at(index);
        auto sink = std::make_unique<WmaSink>();
        if (sink->Open(target.path, bitrate, target.wmaTags, &failure->reason)) return sink;
        failure->message = sink->Message();
        return nullptr;
      };
    }
    case OutputFormat::Flac:
    case OutputFormat::Opus: {
      if (!setup.format.bitrate) {
        *reason = QStringLiteral("no setting is selected for %1")
                      .arg(QLatin1String(FormatInfo(format).name));
        return {};
      }
      return [targets = setup.targets, format, setting = *setup.format.bitrate, tags = setup.tags](
                 int32_t index, TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
        auto sink = std::make_unique<LibrarySink>(tags);
        if (sink->Open(format, setting, index + 1, targets.at(index).path, &failure->reason))
          return sink;
        failure->message = sink->Message();
        return nullptr;
      };
    }
    default: return EncoderSinks(setup, reason);
  }
}

}  // namespace qm::ripping
