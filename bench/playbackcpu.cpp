// Runs the player and the position poller for a while and prints the CPU time they used.
// Usage: quillmere-bench-playback play <image.cue> <seconds>
//        quillmere-bench-playback idle <seconds>
// Prints "cpu_seconds wall_seconds" measured from /proc/self/stat after set-up.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "bass.h"
#include "drivepanel.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "movie.h"
#include "player.h"
#include "positionpoller.h"
#include "recordingmovie.h"
#include "tracklist.h"

namespace {

// User plus system time of this process, in seconds.
double CpuSeconds() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // Fields after the command name, which is in parentheses and may hold blanks.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int Usage() {
  std::fprintf(stderr,
               "usage: quillmere-bench-playback play <image.cue> <seconds>\n"
               "       quillmere-bench-playback idle <seconds>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const bool play = std::strcmp(argv[1], "play") == 0;
  if (play && argc < 4) return Usage();
  const int seconds = std::atoi(argv[play ? 3 : 2]);
  if (seconds <= 0) return Usage();

  QApplication app(argc, argv);
  if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
    std::fprintf(stderr, "no audio output (error %d)\n", BASS_ErrorGetCode());
    return 1;
  }
  QWidget window;
  qm::MainControls controls = qm::BuildMainControls(&window);
  qm::MainState state;
  qm::RecordingMovie movie;
  qm::cd::TrackList tracks(controls, state, movie);
  qm::cd::DrivePanel drives(controls, state, movie, tracks);
  qm::playback::Player player(controls, state, tracks);
  qm::playback::PositionPoller poller(
      controls, state, drives, tracks, [&] { tracks.RefreshTrackList(); }, [&] { tracks.Empty(); });

  if (play) {
    const DWORD drive = BASS_CD_AddImage(argv[2]);
    if (drive == static_cast<DWORD>(-1)) {
      std::fprintf(stderr, "cannot open %s (error %d)\n", argv[2], BASS_ErrorGetCode());
      return 1;
    }
    state.CurrentDrive = static_cast<int32_t>(drive);
    tracks.RefreshTrackList();
    player.Play();
    if (state.CurrentChannel == 0) {
      std::fprintf(stderr, "nothing plays (error %d)\n", BASS_ErrorGetCode());
      return 1;
    }
  } else {
    // No disc: the poller rebuilds the empty list at every tick, as it does without a drive.
    state.CurrentDrive = 1000;
  }

  const double cpuStart = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  controls.tmrPlaybackPosition->start();
  QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
  app.exec();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("%.3f %.3f\n", cpu, wall.elapsed() / 1000.0);
  BASS_ChannelStop(state.CurrentChannel);
  BASS_Free();
  return 0;
}
