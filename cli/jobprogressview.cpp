/*
 * Formats a parallel rip's progress as text lines and redraws them in place with terminal escape
 * sequences.
 */
#include "jobprogressview.h"

#include <cstdio>

#include "seconds2hms.h"

namespace qm::cli {

namespace {

constexpr int kBarWidth = 30;

std::string TrackLine(const ripping::RunningTrack& track) {
  // Clamped because a fraction above 1 would make the count of dots negative, which std::string
  // cannot take.
  const double fraction = track.fraction < 0 ? 0 : track.fraction > 1 ? 1 : track.fraction;
  // Rounds to the nearest cell: 0.25 gives 7.5 + 0.5 = 8 marks and 22 dots.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  char line[96];
  std::snprintf(line, sizeof line, "Track %02d [%s] %3d%%", track.number, bar.c_str(),
                static_cast<int>(fraction * 100 + 0.5));
  return line;
}

}  // namespace

double RealTimeMultiple(uint64_t bytes, double seconds) {
  return seconds > 0 ? static_cast<double>(bytes) / cd::kCdBytesPerSecond / seconds : 0.0;
}

std::vector<std::string> JobProgressLines(const ripping::JobProgress& progress) {
  std::vector<std::string> lines;
  for (const ripping::RunningTrack& track : progress.running) lines.push_back(TrackLine(track));
  char summary[96];
  std::snprintf(summary, sizeof summary, "Reading %.1fx  Encoding %.1fx real time",
                RealTimeMultiple(progress.readBytes, progress.readSeconds),
                RealTimeMultiple(progress.encodedBytes, progress.seconds));
  lines.push_back(summary);
  return lines;
}

void ProgressBlock::Draw(const std::vector<std::string>& lines) {
  std::string out;
  // Moves up to the block's first line. Skipped at 0, which terminals treat as 1. Other output
  // must call Clear first, or the count no longer fits.
  if (m_shown > 0) out += "\x1b[" + std::to_string(m_shown) + "F";
  for (const std::string& line : lines) out += line + "\x1b[K\n";
  // Erases leftovers when the block shrinks, say from 5 lines to 4.
  out += "\x1b[J";
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
  m_shown = static_cast<int>(lines.size());
}

void ProgressBlock::Clear() {
  if (m_shown == 0) return;
  std::fprintf(stderr, "\x1b[%dF\x1b[J", m_shown);
  std::fflush(stderr);
  m_shown = 0;
}

}  // namespace qm::cli
