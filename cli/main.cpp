// quillmere-rip: lists drives, shows a disc and rips its tracks like the window does, without a
// display.
#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "bass.h"
#include "dialogservice.h"
#include "homefolder.h"
#include "infocommand.h"
#include "outputformat.h"
#include "ripcommand.h"
#include "stderrdialogs.h"
#include "versiontext.h"

namespace {

// One text for both commands that take a drive, info and rip, so their help cannot drift apart.
constexpr const char* kDriveHelp =
    "Drive: an engine index (see 'drives'), a device path such as /dev/sr0, or a CUE, TOC or NRG "
    "disc image opened as a virtual drive for this run. Default: the first drive by name";

// The -f words of the format table.
std::vector<std::string> FormatWords() {
  // The table decides what -f accepts; the list in the option's help text is written out
  // separately.
  std::vector<std::string> words;
  for (const qm::OutputFormatInfo& info : qm::OutputFormats()) words.emplace_back(info.cliName);
  return words;
}

// Binds the option to the caller's string, which the parser fills in later. The string therefore
// has to stay alive until the parse is done, as the locals of main do.
void AddDriveOption(CLI::App* command, std::string* drive) {
  command->add_option("-d,--drive", *drive, kDriveHelp)->type_name("DRIVE");
}

}  // namespace

// Prepares the home folder, parses the arguments, starts the engine and hands over to one command,
// whose status becomes the exit status. A home folder that cannot be prepared ends the run with 1
// before any argument is looked at, even for --help.
int main(int argc, char** argv) {
  QString why;
  if (!qm::EnsureHomeFolder(&why)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", why.toLocal8Bit().constData());
    return 1;
  }
  // Qt may take arguments meant for itself out of argc and argv, so the parse below works on what
  // is left.
  QCoreApplication app(argc, argv);

  CLI::App cli{
      "Quillmere's command-line ripper: rips audio CD tracks to WAV, WMA, MP3 or OGG "
      "with the same file names, encoders and settings as the Quillmere window."};
  // Demands exactly one command, which is what allows the dispatch at the end to treat rip as the
  // remaining case.
  cli.require_subcommand(1);
  cli.set_version_flag("--version", "quillmere-rip " + qm::ProgramVersionText().toStdString(),
                       "Print the program's version and exit");
  cli.footer(
      "Examples:\n"
      "  quillmere-rip drives\n"
      "  quillmere-rip info -d /dev/sr0 --json\n"
      "  quillmere-rip rip -d album.cue -t 1,3-5 -f mp3 --vbr -b 192 -o ~/Music/Album\n"
      "Defaults come from the settings the window saved; options never change them.");

  CLI::App* drives =
      cli.add_subcommand("drives", "List the drives: index, TAB, name, TAB, description");
  drives->footer("Example: quillmere-rip drives");

  // From here on the options are bound to local variables by reference. Each variable is declared
  // ahead of its option and is read only after the parse has filled it.
  std::string infoDrive;
  bool json = false;
  CLI::App* info = cli.add_subcommand("info", "Show the disc's artist, album and audio tracks");
  AddDriveOption(info, &infoDrive);
  info->add_flag("--json", json,
                 "Print a JSON object: artist, album, tracks (number, index, bytes, seconds, "
                 "title and performer from CD-TEXT or the lookup), musicbrainz_disc_id, cddb_id, "
                 "musicbrainz_submission_url and the lookup's releases");
  bool noLookup = false;
  // 0 stands for no choice and makes LookUpDisc take the first release. PositiveNumber checks only
  // what the user typed, so 0 cannot be entered but remains as the default.
  int release = 0;
  info->add_flag("--no-lookup", noLookup,
                 "Send nothing: no MusicBrainz or GnuDB lookup (also off when the window's "
                 "\"Look up disc information online\" setting is)");
  info->add_option("--release", release,
                   "Use the Nth release the lookup found (the list goes to standard error). "
                   "Default: the first")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  info->footer("Example: quillmere-rip info -d 0 --json --release 2");

  // "all" is set here so that capture_default_str can show it in the help. The empty strings mean
  // that nothing was given.
  std::string ripDrive, tracks = "all", format, folder;
  int kbps = 0;
  bool vbr = false, cbr = false, noTags = false;
  CLI::App* rip = cli.add_subcommand("rip", "Rip tracks into TRACKn files in the folder");
  AddDriveOption(rip, &ripDrive);
  rip->add_option("-t,--tracks", tracks, "Track numbers like 1,3-5, or all")
      ->type_name("TRACKS")
      ->capture_default_str();
  rip->add_option("-f,--format", format,
                  "ipod (MP3 at 128 kbit/s), wav (CD quality), wma, mp3, ogg, flac (lossless) or "
                  "opus. Default: the saved format")
      ->check(CLI::IsMember(FormatWords(), CLI::ignore_case))
      ->type_name("FORMAT");
  rip->add_option("-b,--bitrate", kbps,
                  "Bitrate in kbit/s for wma, mp3, ogg or opus, one the format panel offers (e.g. "
                  "192). Default: the saved bitrate")
      ->type_name("KBPS");
  // This 5 is not handed on by itself: the level reaches the rip options only when --flac-level
  // was given, so a saved level is not overridden.
  int flacLevel = 5;
  rip->add_option("--flac-level", flacLevel,
                  "FLAC compression level, 0 (fastest) to 8 (smallest). Default: the saved level, "
                  "else 5")
      ->check(CLI::Range(0, 8))
      ->type_name("N");
  std::string fileNames;
  rip->add_option("--name", fileNames,
                  "File names: {n} {nn} {title} {artist} {albumartist} {album} {year}, / for "
                  "sub-folders, e.g. '{albumartist}/{album}/{nn} - {title}'. Default: the saved "
                  "names, else TRACK{n}")
      ->type_name("TEMPLATE");
  // Kept so that --cbr can name it as its opposite. Both flags together are a usage error.
  CLI::Option* vbrFlag = rip->add_flag("--vbr", vbr, "MP3 average or OGG nominal bitrate (VBR)");
  rip->add_flag("--cbr", cbr, "MP3 constant or OGG managed bitrate (CBR)")->excludes(vbrFlag);
  rip->add_option("-o,--output", folder,
                  "Extraction folder, created when missing. Default: the saved folder")
      ->type_name("DIR");
  rip->add_flag("--no-tags", noTags,
                "Write no tags: none from the disc in MP3, OGG, FLAC and Opus files, no WMA tags");
  int offset = 0;
  bool saveOffset = false, ripJson = false;
  rip->add_option("--offset", offset,
                  "Read offset in samples, applied by reading past the track boundaries (silence "
                  "beyond the disc). Default: the drive model's saved offset; 0 for disc images")
      ->type_name("N");
  rip->add_flag("--save-offset", saveOffset, "Save --offset as the drive model's read offset");
  rip->add_flag("--json", ripJson,
                "Print a JSON report on standard output: each track's file, CRC32, AccurateRip "
                "checksums and result, and the disc's ids");
  // Set before the options are added because their help shows the values held at that time. The
  // floor of 1 keeps a processor count below 1 from becoming the default.
  int jobs = std::max(1, QThread::idealThreadCount()), bufferMb = 64;
  rip->add_option("-j,--jobs", jobs,
                  "Tracks encoded at the same time, while one thread reads the drive in order. "
                  "1 rips one track after another. Default: the number of processors")
      ->check(CLI::Range(1, 64))
      ->type_name("N")
      ->capture_default_str();
  rip->add_option("--buffer", bufferMb,
                  "Audio read ahead of the encoders, at most, in MB; the drive waits beyond it")
      ->check(CLI::Range(1, 4096))
      ->type_name("MB")
      ->capture_default_str();
  rip->footer(
      "Exit status: 0 all tracks written, 1 a track failed, 2 usage error, 130 after Ctrl-C (128 "
      "plus the signal's number after SIGTERM or SIGHUP).\n"
      "Example: quillmere-rip rip -t 2,5 -f wav -o '/home/me/Ripped Audio'");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version also end up here, with status 0 after their text is printed. Any other
    // parse error gives 2, whatever code CLI11 uses for it. The engine has not been started yet,
    // so there is nothing to free.
    return cli.exit(e) == 0 ? 0 : 2;
  }

  // Declared before the scope that points to it, so it is destroyed after that scope has ended.
  qm::cli::StderrDialogService dialogs;
  qm::ScopedDialogService scope(&dialogs);
  // This program never plays: the engine opens no sound output (device 0).
  if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
    std::fprintf(stderr, "warning: the audio engine did not start (code %d)\n",
                 BASS_ErrorGetCode());

  // An engine that did not start has only caused a warning; the command still runs and reports its
  // own failure through this status.
  int status = 0;
  if (*drives) {
    status = qm::cli::RunDrivesCommand();
  } else if (*info) {
    // The saved setting is read only when --no-lookup is absent. Both have to allow the lookup: a
    // setting that is off cannot be overruled from the command line.
    const qm::cli::LookupRequest lookup{!noLookup && qm::cli::LookupSettingOn(), release};
    status = qm::cli::RunInfoCommand(QString::fromStdString(infoDrive), json, lookup);
  } else {
    // Carries the parsed values over. Where 0 or false would be a valid choice, the field is set
    // only if the option was given, which keeps "not given" apart from the variable's starting
    // value.
    qm::cli::RipOptions options;
    options.drive = QString::fromStdString(ripDrive);
    options.tracks = QString::fromStdString(tracks);
    // The parser accepts the format in any letter case, so Flac and FLAC are both reduced to
    // "flac" here.
    options.format = QString::fromStdString(format).toLower();
    // count finds the option by its long name, which has to match the name it was added under;
    // CLI11 throws for an unknown one.
    if (rip->count("--bitrate")) options.kbps = kbps;
    if (rip->count("--flac-level")) options.flacLevel = flacLevel;
    options.fileNames = QString::fromStdString(fileNames);
    // --vbr stores true and --cbr stores false. Without either the field keeps its initial state,
    // so the choice stays open for the saved mode.
    if (vbr || cbr) options.vbr = vbr;
    options.folder = QString::fromStdString(folder);
    options.noTags = noTags;
    // --offset 0 is a real request and differs from no option at all, which the number by itself
    // could not show.
    if (rip->count("--offset")) options.offset = offset;
    options.saveOffset = saveOffset;
    options.json = ripJson;
    options.jobs = jobs;
    options.bufferMb = bufferMb;
    status = qm::cli::RunRipCommand(options);
  }
  // The commands return their status instead of ending the process themselves, so the engine is
  // released here in one place, after the last use of a drive.
  BASS_Free();
  return status;
}
