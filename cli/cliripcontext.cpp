#include "cliripcontext.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "progressline.h"
#include "ripproof.h"
#include "trackloop.h"

namespace qm::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;  // the signal's number

// A terminal's Ctrl-C, a kill, and the terminal going away all stop the job the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The ones a terminal sends to its whole process group, the encoder included.
constexpr int kGroupSignals[] = {SIGINT, SIGHUP};

void OnInterrupt(int signal) {
  if (!g_interrupted) g_interrupted = signal;
}

void SetGroupSignals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kGroupSignals) sigaddset(&set, signal);
  pthread_sigmask(how, &set, nullptr);
}

}  // namespace

metadata::DiscMetadata CliRipContext::DiscInfo() {
  metadata::DiscMetadata disc = RipContext::DiscInfo();
  metadata::FillMissing(disc, m_lookedUp);
  return disc;
}

CliRipContext::CliRipContext(MainState& state, QString folder, ripping::RipFormat format, bool tags,
                             std::array<QString, 8> tagTexts, std::vector<int32_t> trackIndexes)
    : m_state(state),
      m_folder(std::move(folder)),
      m_format(format),
      m_tags(tags),
      m_tagTexts(std::move(tagTexts)),
      m_trackIndexes(std::move(trackIndexes)),
      m_terminal(ProgressOnTerminal()) {}

void CliRipContext::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // Past a file-size limit a write fails with EFBIG, reported as a failed track.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool CliRipContext::Interrupted() {
  return g_interrupted != 0;
}

int CliRipContext::InterruptSignal() {
  return g_interrupted;
}

void CliRipContext::ProcessEvents() {
  if (g_interrupted) m_state.StopRequested = true;
  if (!m_terminal || (m_drawClock.isValid() && m_drawClock.elapsed() < 100)) return;
  m_drawClock.start();
  const DWORD channel = m_state.CurrentChannel;
  const QWORD length = BASS_StreamGetLength(channel);
  const QWORD position = BASS_ChannelGetPosition(channel);
  if (length == QWORD(-1) || position == QWORD(-1) || length == 0) return;
  const double seconds = m_trackClock.elapsed() / 1000.0;
  const double speed = seconds > 0 ? (position / 176400.0) / seconds : 0;
  DrawProgressLine(m_track, double(position) / double(length), speed);
}

void CliRipContext::TrackStarting(int number) {
  m_track = number;
  m_trackClock.start();
  m_drawClock.invalidate();
}

void CliRipContext::TrackFinished(int number, const ripping::TrackOutcome& outcome) {
  ClearProgressLine();
  const QString name = currentFile.number == number
                           ? currentFile.name
                           : TrackFileName(m_format.format.value_or(OutputFormat::Wav), number);
  const QByteArray file = (m_folder + '/' + name).toLocal8Bit();
  switch (outcome.result) {
    case ripping::TrackResult::Written:
      std::fprintf(stderr, "Track %d: %s\n", number, file.constData());
      break;
    case ripping::TrackResult::Stopped:
      if (outcome.reason.isEmpty())
        std::fprintf(stderr, "Track %d stopped: %s holds the part ripped so far\n", number,
                     file.constData());
      else
        std::fprintf(stderr, "Track %d stopped: %s was not written (%s)\n", number,
                     file.constData(), outcome.reason.toLocal8Bit().constData());
      break;
    case ripping::TrackResult::Failed:
      std::fprintf(stderr, "Track %d failed: %s\n", number,
                   outcome.reason.toLocal8Bit().constData());
      break;
  }
  // Tracks of a parallel rip end in any order; the report keeps them in track order.
  const std::vector<verify::RippedTrack> none;
  const std::vector<verify::RippedTrack>& proven = proof ? proof->Report().tracks : none;
  const auto it =
      std::find_if(proven.begin(), proven.end(),
                   [number](const verify::RippedTrack& t) { return t.number == number; });
  if (it != proven.end()) {
    const verify::RippedTrack& t = *it;
    std::fprintf(stderr, "Track %d CRC32 %s, AccurateRip v1 %s v2 %s: %s\n", number,
                 verify::Hex32(t.sums.crc32).toUpper().toUtf8().constData(),
                 verify::Hex32(t.sums.arV1).toUtf8().constData(),
                 verify::Hex32(t.sums.arV2).toUtf8().constData(),
                 verify::ArStatusText(t.accurateRip).toUtf8().constData());
  }
  std::fflush(stderr);
}

// A terminal's Ctrl-C and hang-up go to the whole process group. The encoder starts with them
// ignored (an ignored signal stays ignored across exec), so only this program sees them and
// closes the encoder's input cleanly. They stay blocked meanwhile, so none arriving then is lost.
void CliRipContext::EncoderStarting() {
  SetGroupSignals(SIG_BLOCK);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : kGroupSignals) sigaction(signal, &ignore, nullptr);
}

void CliRipContext::EncoderStarted() {
  InstallInterruptHandler();
  SetGroupSignals(SIG_UNBLOCK);
}

}  // namespace qm::cli
