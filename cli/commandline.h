// quillmere-rip's command line: its commands and options, and what a parse of them asks for.
#pragma once

#include <CLI/CLI.hpp>
#include <QString>
#include <string>
#include <vector>

#include "disclookup.h"
#include "offsetfindcommand.h"
#include "repaircommand.h"
#include "ripcommand.h"

namespace qm::cli {

enum class Command { Drives, Info, Rip, CheckLog, Verify, OffsetFind, Repair };

// What the command line asked for, filled in by the parser that CommandLine builds.
struct CommandValues {
  std::string infoDrive;
  bool infoJson = false;
  bool noLookup = false;
  int release = 0;

  std::string ripDrive, tracks = "all", format, folder, fileNames;
  int kbps = 0, flacLevel = 5, offset = 0, jobs = 1, bufferMb = 64, speed = 0, retries = 5;
  std::string readMode = "secure";
  bool vbr = false, cbr = false, noTags = false, saveOffset = false, ripJson = false,
       noWait = false, noInhibit = false, keepParity = false, repair = false, noDeemphasis = false;
  bool noReplayGain = false, noCover = false;

  std::vector<std::string> logFiles;

  std::string verifySheet;
  bool verifyJson = false;

  std::string offsetDrive;
  int offsetStart = 0;
  bool offsetSave = false;
  std::string repairSheet, repairParity;
};

class CommandLine {
 public:
  CommandLine();

  // Parses the arguments. Empty when a command is to run; otherwise the exit status of --help,
  // --version or a usage error, whose text has been printed.
  std::optional<int> Parse(int argc, char** argv);
  Command Chosen() const;
  const CommandValues& Values() const { return m_values; }
  // The rip command's options: the values given, the rest left to the saved settings.
  RipOptions Rip() const;
  OffsetFindOptions OffsetFind() const;
  // The lookup of info and rip: on unless --no-lookup or the saved setting turns it off.
  LookupRequest Lookup(bool settingOn) const;
  // The repair command's options; the lookup as Lookup gives it.
  RepairOptions Repair(bool settingOn) const;

 private:
  void AddInfo();
  void AddCheckLog();
  void AddVerify();
  void AddOffsetFind();
  void AddRepair();
  void AddLookupOptions(CLI::App* command);
  void AddRip();
  void AddRipFormatOptions();
  void AddRipProofAndJobOptions();

  CLI::App m_app;
  CLI::App* m_drives = nullptr;
  CLI::App* m_info = nullptr;
  CLI::App* m_rip = nullptr;
  CLI::App* m_checkLog = nullptr;
  CLI::App* m_verify = nullptr;
  CLI::App* m_offsetFind = nullptr;
  CLI::App* m_repair = nullptr;
  CommandValues m_values;
};

}  // namespace qm::cli
