// Where a rip's log and cue sheet go in a folder that may hold an older rip's: a rip of some
// tracks of the same disc (the same AccurateRip disc id) updates those tracks' entries and keeps
// the others; another disc's log (or one changed since its rip) is never overwritten, the new
// files take the next free " (2)", " (3)"... name instead. Anything else at the name is no rip's.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "ripreport.h"

namespace qm::verify {

struct RipFilesPlan {
  RipReport report;  // the fresh report, with the older rip's other tracks when merged
  // "Quillmere rip.log", "Quillmere rip (2).log"...; empty when every name up to " (99)" holds
  // another disc's rip, and nothing is to be written.
  QString logName;
  QString cueName;
  bool merged = false;
};

// `readFile` gives the bytes of a file of the folder by name, nullopt when there is none.
RipFilesPlan PlanRipFiles(const RipReport& fresh,
                          const std::function<std::optional<QByteArray>(const QString&)>& readFile);

}  // namespace qm::verify
