#include "cliripcontext.h"

#include <signal.h>

#include <csignal>
#include <cstdio>

#include "progressline.h"

namespace qm::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  g_interrupted = 1;
}

QString FileName(const ripping::RipFormat& format, int number) {
  static const char* const kExtensions[] = {".mp3", ".WAV", ".WMA", ".mp3", ".ogg"};
  const int mode = format.mode >= 0 && format.mode < 5 ? format.mode : 1;
  return QStringLiteral("TRACK%1%2").arg(number).arg(QLatin1String(kExtensions[mode]));
}

}  // namespace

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
  sigaction(SIGINT, &action, nullptr);
}

bool CliRipContext::Interrupted() {
  return g_interrupted != 0;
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
  const QByteArray file = (m_folder + '/' + FileName(m_format, number)).toLocal8Bit();
  switch (outcome.result) {
    case ripping::TrackResult::Written:
      std::fprintf(stderr, "Track %d: %s\n", number, file.constData());
      break;
    case ripping::TrackResult::Stopped:
      std::fprintf(stderr, "Track %d stopped: %s holds the part ripped so far\n", number,
                   file.constData());
      break;
    case ripping::TrackResult::Failed:
      std::fprintf(stderr, "Track %d failed: %s\n", number,
                   outcome.reason.toLocal8Bit().constData());
      break;
  }
  std::fflush(stderr);
}

// A terminal's Ctrl-C goes to the whole process group. The encoder starts with SIGINT ignored
// (an ignored signal stays ignored across exec), so only this program sees it and closes the
// encoder's input cleanly. SIGINT stays blocked meanwhile, so none arriving then is lost.
void CliRipContext::EncoderStarting() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
}

void CliRipContext::EncoderStarted() {
  InstallInterruptHandler();
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace qm::cli
