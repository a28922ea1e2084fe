// quillmere-rip: lists drives, shows a disc and rips its tracks like the window does, without a
// display.
#include <QCoreApplication>
#include <cstdio>

#include "bass.h"
#include "checklogcommand.h"
#include "commandline.h"
#include "dialogservice.h"
#include "homefolder.h"
#include "infocommand.h"
#include "offsetfindcommand.h"
#include "stderrdialogs.h"
#include "verifycommand.h"

namespace {

// Rip is the one command that breaks out of the switch to the lines below it; the others return
// from their case. Commands that can go online take the saved lookup setting through `line`, which
// combines it with the arguments.
int RunCommand(const qm::cli::CommandLine& line) {
  switch (line.Chosen()) {
    case qm::cli::Command::Drives: return qm::cli::RunDrivesCommand();
    case qm::cli::Command::Info:
      return qm::cli::RunInfoCommand(QString::fromStdString(line.Values().infoDrive),
                                     line.Values().infoJson,
                                     line.Lookup(qm::cli::LookupSettingOn()));
    case qm::cli::Command::CheckLog: return qm::cli::RunCheckLogCommand(line.Values().logFiles);
    case qm::cli::Command::Verify:
      return qm::cli::RunVerifyCommand(QString::fromStdString(line.Values().verifySheet),
                                       line.Values().verifyJson,
                                       line.Lookup(qm::cli::LookupSettingOn()).enabled);
    case qm::cli::Command::OffsetFind: {
      qm::cli::OffsetFindOptions options = line.OffsetFind();
      // Set after OffsetFind() so that it replaces the default in the options, which is true.
      options.online = line.Lookup(qm::cli::LookupSettingOn()).enabled;
      return qm::cli::RunOffsetFindCommand(options);
    }
    case qm::cli::Command::Repair:
      return qm::cli::RunRepairCommand(line.Repair(qm::cli::LookupSettingOn()));
    case qm::cli::Command::Rip: break;
  }
  qm::cli::RipOptions options = line.Rip();
  options.lookup = line.Lookup(qm::cli::LookupSettingOn());
  return qm::cli::RunRipCommand(options);
}

}  // namespace

int main(int argc, char** argv) {
  QString why;
  // Comes before everything else; a failure ends the program with status 1 before any command line
  // is read.
  if (!qm::EnsureHomeFolder(&why)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", why.toLocal8Bit().constData());
    return 1;
  }
  QCoreApplication app(argc, argv);
  qm::cli::CommandLine line;
  // A status from Parse ends the program here, before the engine is started, so there is nothing
  // to free.
  if (const std::optional<int> status = line.Parse(argc, argv)) return *status;

  qm::cli::StderrDialogService dialogs;
  // `dialogs` is declared first and so outlives the scope that holds its address.
  qm::ScopedDialogService scope(&dialogs);
  // This program never plays: the engine opens no sound output (device 0).
  if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
    std::fprintf(stderr, "warning: the audio engine did not start (code %d)\n",
                 BASS_ErrorGetCode());
  // A failed engine start has only printed a warning; the command still runs, and its own status
  // becomes the exit status.
  const int status = RunCommand(line);
  BASS_Free();
  return status;
}
