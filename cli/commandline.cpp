/*
 * Builds the command tree with CLI11, parses the arguments into it and turns the result into
 * option structs. The constructor binds the commands' options to fields of m_values, so parsing
 * writes straight into that struct. Call Parse first; when it returns empty, Chosen names the
 * command, and Rip, OffsetFind, Repair and Lookup translate the raw values. Numbers whose default
 * could pass for a typed value are copied by Rip only if they were given, which leaves the saved
 * settings in charge otherwise. The commands share one --no-lookup field, since a run carries out
 * just one command.
 */
#include "commandline.h"

#include <QThread>
#include <algorithm>

#include "outputformat.h"
#include "versiontext.h"

namespace qm::cli {

namespace {

constexpr const char* kDriveHelp =
    "Drive: an engine index (see 'drives'), a device path such as /dev/sr0, or a CUE, TOC or NRG "
    "disc image opened as a virtual drive for this run. Default: the first drive by name";

// The -f words of the format table.
std::vector<std::string> FormatWords() {
  // A format added to the table is accepted by -f without a change here, but the help text of -f
  // lists the formats by hand and needs its own edit.
  std::vector<std::string> words;
  for (const OutputFormatInfo& info : OutputFormats()) words.emplace_back(info.cliName);
  return words;
}

// The option keeps the pointer and writes through it during the parse, so drive must point to
// storage that lives as long as the parser, here a field of m_values. The string stays empty when
// the option is not given.
void AddDriveOption(CLI::App* command, std::string* drive) {
  command->add_option("-d,--drive", *drive, kDriveHelp)->type_name("DRIVE");
}

}  // namespace

CommandLine::CommandLine()
    : m_app(
          "Quillmere's command-line ripper: rips audio CD tracks to WAV, WMA, MP3, OGG, FLAC or "
          "Opus with the same file names, encoders and settings as the Quillmere window.",
          "quillmere-rip") {
  // Exactly one command per run: none, or two, is a usage error. Chosen relies on this when it
  // takes whatever is not another command for rip.
  m_app.require_subcommand(1);
  m_app.set_version_flag("--version", "quillmere-rip " + ProgramVersionText().toStdString(),
                         "Print the program's version and exit");
  m_app.footer(
      "Examples:\n"
      "  quillmere-rip drives\n"
      "  quillmere-rip info -d /dev/sr0 --json\n"
      "  quillmere-rip rip -d album.cue -t 1,3-5 -f mp3 --vbr -b 192 -o ~/Music/Album\n"
      "Defaults come from the settings the window saved; options never change them.");
  m_drives = m_app.add_subcommand("drives", "List the drives: index, TAB, name, TAB, description");
  m_drives->footer("Example: quillmere-rip drives");
  AddInfo();
  AddRip();
  AddCheckLog();
  AddVerify();
  AddOffsetFind();
  AddRepair();
}

void CommandLine::AddOffsetFind() {
  CLI::App* offset = m_app.add_subcommand("offset", "The drive's read offset");
  offset->require_subcommand(1);
  m_offsetFind = offset->add_subcommand(
      "find",
      "Find the drive's read offset: read up to three tracks of a disc the AccurateRip database "
      "knows and search +-2939 samples for the shift that matches it");
  AddDriveOption(m_offsetFind, &m_values.offsetDrive);
  m_offsetFind
      ->add_option("--offset", m_values.offsetStart,
                   "Read at this offset while searching (the drive's own error stands in for it)")
      ->type_name("N");
  m_offsetFind->add_flag("--save", m_values.offsetSave,
                         "Save the offset found as the drive model's read offset");
  m_offsetFind->add_flag("--no-lookup", m_values.noLookup, "Send nothing (and find nothing)");
  m_offsetFind->footer(
      "Exit status 0 when found, 1 when nothing matches or the disc is not in the database, 2\n"
      "when the drive or disc cannot be read.\n"
      "Example: quillmere-rip offset find -d /dev/sr0 --save");
}

void CommandLine::AddVerify() {
  m_verify = m_app.add_subcommand(
      "verify", "Check an existing rip, the files a cue sheet names, against AccurateRip");
  // verify has no options struct: its sheet and --json are read through Values.
  m_verify->add_option("CUESHEET", m_values.verifySheet, "The rip's cue sheet")->required();
  m_verify->add_flag("--json", m_values.verifyJson,
                     "Print the JSON report a rip prints with --json (its log is null)");
  m_verify->add_flag("--no-lookup", m_values.noLookup,
                     "Send nothing: the database is not asked and no track is verified");
  m_verify->footer(
      "WAV, FLAC and raw images, one file per track or one for the disc. Nothing is written.\n"
      "Exit status 0 when every track is accurately ripped, 1 otherwise, 2 when the sheet or\n"
      "its files cannot be read.\n"
      "Example: quillmere-rip verify ~/Music/Album/\"Quillmere rip.cue\"");
}

void CommandLine::AddCheckLog() {
  m_checkLog = m_app.add_subcommand(
      "check-log", "Check that each rip log's last line, its checksum, holds for the log");
  // The vector target lets one call take several logs, and required refuses a call without one.
  m_checkLog->add_option("FILE", m_values.logFiles, "A rip log (Quillmere rip.log)")->required();
  m_checkLog->footer(
      "Exit status 0 when every log's checksum holds, 1 otherwise.\n"
      "Example: quillmere-rip check-log ~/Music/Album/\"Quillmere rip.log\"");
}

void CommandLine::AddRepair() {
  m_repair = m_app.add_subcommand(
      "repair", "Correct a lossless rip's damaged samples from the CUETools database's parity");
  m_repair->add_option("CUESHEET", m_values.repairSheet, "The rip's cue sheet")->required();
  // An empty repairParity stands for no --parity. Repair passes the string on unchanged, so the
  // choice of the default falls to the command that receives it.
  m_repair
      ->add_option("--parity", m_values.repairParity,
                   "The parity file to use. Default: the one kept beside the rip, else the "
                   "database's")
      ->type_name("FILE");
  m_repair->add_flag("--no-lookup", m_values.noLookup,
                     "Send nothing: use only the parity kept beside the rip");
  m_repair->footer(
      "Only the damaged tracks' files are rewritten; each original is kept as NAME.damaged until\n"
      "the repaired files verify. Exit status 0 when repaired or nothing differs, 1 when the rip\n"
      "cannot be repaired.\n"
      "Example: quillmere-rip repair ~/Music/Album/\"Quillmere rip.cue\"");
}

void CommandLine::AddInfo() {
  m_info = m_app.add_subcommand("info", "Show the disc's artist, album and audio tracks");
  AddDriveOption(m_info, &m_values.infoDrive);
  m_info->add_flag("--json", m_values.infoJson,
                   "Print a JSON object: artist, album, tracks (number, index, bytes, seconds, "
                   "title and performer from CD-TEXT or the lookup), musicbrainz_disc_id, "
                   "cddb_id, musicbrainz_submission_url and the lookup's releases");
  AddLookupOptions(m_info);
  m_info->footer("Example: quillmere-rip info -d 0 --json --release 2");
}

// Only one command runs, so info and rip share the values.
void CommandLine::AddLookupOptions(CLI::App* command) {
  command->add_flag("--no-lookup", m_values.noLookup,
                    "Send nothing: no MusicBrainz or GnuDB lookup, no AccurateRip check (also "
                    "off when the window's \"Look up disc information online\" setting is)");
  // release keeps 0 when the option is absent. The check refuses anything below 1, so 0 cannot be
  // typed and reliably means that no choice was made.
  command
      ->add_option("--release", m_values.release,
                   "Use the Nth release the lookup found (the list goes to standard error). "
                   "Default: the first")
      ->type_name("N")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // A CLI11 validator returns an empty string to accept and a message to refuse. Both 0
            // and a word such as first are refused here, and the message quotes at most 20
            // characters of the input.
            int number = 0;
            return CLI::detail::lexical_cast(text, number) && number >= 1
                       ? std::string()
                       : std::string("the release number is 1 or more, not ") + text.substr(0, 20);
          },
          "", "release number"));
}

void CommandLine::AddRip() {
  m_rip = m_app.add_subcommand(
      "rip", "Rip tracks into files in the folder, named by --name (TRACK1, TRACK2... by default)");
  AddDriveOption(m_rip, &m_values.ripDrive);
  m_rip->add_option("-t,--tracks", m_values.tracks, "Track numbers like 1,3-5, or all")
      ->type_name("TRACKS")
      ->capture_default_str();
  AddRipFormatOptions();
  m_rip
      ->add_option("-o,--output", m_values.folder,
                   "Extraction folder, created when missing. Default: the saved folder")
      ->type_name("DIR")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // An empty folder string later means that -o was absent. Refusing an empty argument,
            // such as an unset shell variable gives, keeps it from being taken for a wish to use
            // the saved folder.
            return text.empty() ? std::string("the folder name is empty") : std::string();
          },
          "", "folder"));
  m_rip->add_flag("--no-wait", m_values.noWait,
                  "While another rip is writing into the folder, exit with status 2 instead of "
                  "waiting for it to end");
  m_rip->add_flag("--no-inhibit", m_values.noInhibit,
                  "Let the machine sleep or idle during the rip (it is kept awake by default)");
  AddRipProofAndJobOptions();
  AddLookupOptions(m_rip);
  m_rip->footer(
      "Exit status: 0 all tracks written, 1 a track (or the rip log or cue sheet) not written, 2 "
      "usage error or (--no-wait) the folder in use by another rip, 130 after Ctrl-C (128 plus "
      "the signal's number after SIGTERM or SIGHUP).\n"
      "Example: quillmere-rip rip -t 2,5 -f wav -o '/home/me/Ripped Audio'");
}

void CommandLine::AddRipFormatOptions() {
  CommandValues& v = m_values;
  // Matching ignores case but leaves the typed spelling in v.format; Rip lower-cases it, so FLAC
  // is accepted and handed on as flac.
  m_rip
      ->add_option("-f,--format", v.format,
                   "ipod (MP3 at 128 kbit/s), wav (CD quality), wma, mp3, ogg, flac (lossless) "
                   "or opus. Default: the saved format")
      ->check(CLI::IsMember(FormatWords(), CLI::ignore_case))
      ->type_name("FORMAT");
  // Only the integer syntax is checked at this point: the bitrates on offer depend on the format,
  // which may itself come from the saved settings.
  m_rip
      ->add_option("-b,--bitrate", v.kbps,
                   "Bitrate in kbit/s for wma, mp3, ogg or opus, one the format panel offers "
                   "(e.g. 192). Default: the saved bitrate")
      ->type_name("KBPS");
  m_rip
      ->add_option("--flac-level", v.flacLevel,
                   "FLAC compression level, 0 (fastest) to 8 (smallest). Default: the saved "
                   "level, else 5")
      ->check(CLI::Range(0, 8))
      ->type_name("N");
  m_rip
      ->add_option("--name", v.fileNames,
                   "File names: {n} {nn} {title} {artist} {albumartist} {album} {year}, / for "
                   "sub-folders, e.g. '{albumartist}/{album}/{nn} - {title}'. Default: the saved "
                   "names, else TRACK{n}")
      ->type_name("TEMPLATE");
  // The pointer is needed for the exclusion below: --vbr together with --cbr is a usage error, so
  // at most one of the two is set when Rip reads them.
  CLI::Option* vbrFlag =
      m_rip->add_flag("--vbr", v.vbr, "MP3 average or OGG nominal bitrate (VBR)");
  m_rip->add_flag("--cbr", v.cbr, "MP3 constant or OGG managed bitrate (CBR)")->excludes(vbrFlag);
  m_rip->add_flag(
      "--no-tags", v.noTags,
      "Write no tags: none from the disc in MP3, OGG, FLAC and Opus files, no WMA tags");
  m_rip->add_flag("--no-replaygain", v.noReplayGain,
                  "Measure no loudness and write no ReplayGain (Opus: R128) gains. Default: the "
                  "saved setting, else on");
  m_rip->add_flag("--no-cover", v.noCover,
                  "Fetch no front cover of the release: none embedded, no cover.jpg saved");
}

void CommandLine::AddRipProofAndJobOptions() {
  CommandValues& v = m_values;
  m_rip
      ->add_option("--offset", v.offset,
                   "Read offset in samples, applied by reading past the track boundaries "
                   "(silence beyond the disc). Default: the drive model's saved offset; 0 for "
                   "disc images")
      ->type_name("N");
  m_rip->add_flag("--save-offset", v.saveOffset, "Save --offset as the drive model's read offset");
  // 0 is a real request here, full speed, so the value alone cannot show that the option was
  // absent; Rip asks for its count instead.
  m_rip
      ->add_option("--speed", v.speed,
                   "Read speed in multiples of 176.4 kB/s (0: as fast as the drive can), for "
                   "drives that take one. Default: the drive's own")
      ->type_name("N")
      ->check(CLI::Range(0, 100));
  // Unlike -f, this match minds case: Secure is refused. The names have to agree with those
  // ReadModeNamed knows, or Rip falls back to secure.
  m_rip
      ->add_option("--read-mode", v.readMode,
                   "How a drive is read: secure (error correction; a track with suspicious "
                   "positions is read once more), test-copy (each track read twice from a cold "
                   "start, again until two reads agree) or burst (each sector once). Disc images "
                   "are read once")
      ->check(CLI::IsMember({"secure", "test-copy", "burst"}))
      ->type_name("MODE")
      ->capture_default_str();
  m_rip->add_flag("--no-deemphasis", v.noDeemphasis,
                  "Pre-emphasised tracks in a lossy format keep the disc's emphasis (by default "
                  "they are de-emphasised; WAV and FLAC always keep the disc's samples)");
  // Counts the reads after the first two, so the default of 5 allows seven reads of a track in
  // all.
  m_rip
      ->add_option("--retries", v.retries,
                   "test-copy: further reads of a track whose two reads disagree, at most")
      ->check(CLI::Range(0, 99))
      ->type_name("N")
      ->capture_default_str();
  m_rip->add_flag("--json", v.ripJson,
                  "Print a JSON report on standard output: each track's file, CRC32, AccurateRip "
                  "checksums and result, and the disc's ids");
  m_rip->add_flag("--keep-parity", v.keepParity,
                  "Keep the disc's CUETools database parity beside the rip (Quillmere rip.ctdb), "
                  "so that a later 'repair' needs no download");
  m_rip->add_flag("--repair", v.repair,
                  "When the CUETools database says the rip differs but can be repaired, repair "
                  "its WAV or FLAC files at once from the database's parity");
  // Has to come before the option is added, because capture_default_str records the value at that
  // moment; set later, the help would show 1. The max keeps the default at 1 or more whatever
  // count Qt reports.
  v.jobs = std::max(1, QThread::idealThreadCount());
  m_rip
      ->add_option("-j,--jobs", v.jobs,
                   "Tracks encoded at the same time, while one thread reads the drive in order. "
                   "1 rips one track after another. Default: the number of processors")
      ->check(CLI::Range(1, 64))
      ->type_name("N")
      ->capture_default_str();
  m_rip
      ->add_option("--buffer", v.bufferMb,
                   "Audio read ahead of the encoders, at most, in MB; the drive waits beyond it")
      ->check(CLI::Range(1, 4096))
      ->type_name("MB")
      ->capture_default_str();
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
  try {
    m_app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help and --version too, with exit code 0. The call prints the text and
    // returns the code; the various error codes are folded into 2, the status the help gives for a
    // usage error.
    return m_app.exit(e) == 0 ? 0 : 2;
  }
  return std::nullopt;
}

// Ask only after Parse has returned empty. A CLI11 command converts to true once it was parsed,
// and the last line gives Rip for anything unmatched, so a new command needs its own test above
// it.
Command CommandLine::Chosen() const {
  if (*m_drives) return Command::Drives;
  if (*m_checkLog) return Command::CheckLog;
  if (*m_verify) return Command::Verify;
  if (*m_offsetFind) return Command::OffsetFind;
  if (*m_repair) return Command::Repair;
  return *m_info ? Command::Info : Command::Rip;
}

RipOptions CommandLine::Rip() const {
  const CommandValues& v = m_values;
  RipOptions options;
  options.drive = QString::fromStdString(v.ripDrive);
  options.tracks = QString::fromStdString(v.tracks);
  options.format = QString::fromStdString(v.format).toLower();
  // The count tells a typed value from a default. Without it the initial 0 would pass for a
  // bitrate and the initial 5 for a chosen level, hiding what was saved; -b 192 alone sets kbps
  // and leaves flacLevel untouched.
  if (m_rip->count("--bitrate")) options.kbps = v.kbps;
  if (m_rip->count("--flac-level")) options.flacLevel = v.flacLevel;
  options.fileNames = QString::fromStdString(v.fileNames);
  // Three cases: --vbr stores true, --cbr stores false, and neither leaves options.vbr as
  // RipOptions starts it, so that the saved mode can apply.
  if (v.vbr || v.cbr) options.vbr = v.vbr;
  options.folder = QString::fromStdString(v.folder);
  options.noTags = v.noTags;
  // A typed 0 has to be kept apart from no option: --offset 0 replaces the drive model's saved
  // offset.
  if (m_rip->count("--offset")) options.offset = v.offset;
  if (m_rip->count("--speed")) options.speed = v.speed;
  options.saveOffset = v.saveOffset;
  options.json = v.ripJson;
  options.jobs = v.jobs;
  options.bufferMb = v.bufferMb;
  options.noWait = v.noWait;
  options.noInhibit = v.noInhibit;
  options.keepParity = v.keepParity;
  options.repair = v.repair;
  options.noDeemphasis = v.noDeemphasis;
  // The parser has already limited the names, so the fallback matters only if its list and
  // ReadModeNamed come to differ. retries goes along in each mode, though its help ties it to
  // test-copy.
  options.reading = {ripping::ReadModeNamed(QString::fromStdString(v.readMode))
                         .value_or(ripping::ReadMode::Secure),
                     v.retries};
  options.noReplayGain = v.noReplayGain;
  options.noCover = v.noCover;
  return options;
}

OffsetFindOptions CommandLine::OffsetFind() const {
  OffsetFindOptions options;
  options.drive = QString::fromStdString(m_values.offsetDrive);
  options.startOffset = m_values.offsetStart;
  options.save = m_values.offsetSave;
  return options;
}

RepairOptions CommandLine::Repair(bool settingOn) const {
  // The fields are filled by position: sheet, parity, lookup. The flag and the setting must both
  // allow the lookup: --no-lookup wins over a setting that is on, and nothing on the command line
  // turns on one that is off.
  return {QString::fromStdString(m_values.repairSheet),
          QString::fromStdString(m_values.repairParity), !m_values.noLookup && settingOn};
}

LookupRequest CommandLine::Lookup(bool settingOn) const {
  return {!m_values.noLookup && settingOn, m_values.release};
}

}  // namespace qm::cli
