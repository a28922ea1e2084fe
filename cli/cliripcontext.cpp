/*
 * Answers a rip's callbacks with standard error and process signals in place of a window. The
 * signal handler only stores a number in one process-wide variable, which CancelRequested polls
 * through Interrupted. Progress lines form a block in m_view that is redrawn in place; messages
 * and track results clear that block before they print, so their text does not land among the
 * progress lines. Install the handler before the job begins, or a stop signal ends the process by
 * its default action.
 */
#include "cliripcontext.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "paralleljob.h"
#include "progressline.h"
#include "ripproof.h"

namespace qm::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;  // the signal's number

// A terminal's Ctrl-C, a kill, and the terminal going away all stop the job the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
void OnInterrupt(int signal) {
  // The first signal wins: SIGINT followed by SIGTERM leaves SIGINT here, so InterruptSignal names
  // the one that began the stop. Assigning a volatile sig_atomic_t is among the few things a
  // handler may do.
  if (!g_interrupted) g_interrupted = signal;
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
  // The empty braces leave sa_flags at zero; without SA_RESTART a blocking system call can return
  // with EINTR when a stop signal arrives.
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

void CliRipContext::Progress(const ripping::JobProgress& progress) {
  if (m_terminal) m_view.Draw(JobProgressLines(progress));
}

void CliRipContext::Raise(const ripping::TrackMessage& message) {
  m_view.Clear();
  ripping::RaiseMessage(message);
}

void CliRipContext::TrackFinished(int number, const ripping::TrackOutcome& outcome) {
  m_view.Clear();
  // currentFile describes one track at a time. When its number differs, the name is built from the
  // format and number, as WAV if no format is set.
  const QString name = currentFile.number == number
                           ? currentFile.name
                           : TrackFileName(m_format.format.value_or(OutputFormat::Wav), number);
  const QByteArray file = (m_folder + '/' + name).toLocal8Bit();
  switch (outcome.result) {
    case ripping::TrackResult::Written:
      std::fprintf(stderr, "Track %d: %s\n", number, file.constData());
      break;
    case ripping::TrackResult::Stopped:
      // An empty reason stands for a stopped track whose partial file was kept; with a reason, no
      // file was written.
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
  // proof may be null; the empty vector then lets the search run and find nothing, so no checksum
  // line is printed.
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

}  // namespace qm::cli
