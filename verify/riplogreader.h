// Reads back a rip log this program wrote: the disc it names and each track's entry, so that a
// later rip of some tracks into the same folder can keep the others.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "ripreport.h"

namespace qm::verify {

struct ReadRipLog {
  QString arDiscId;  // "010-00164419-00b9f6e2-9e11600b"; empty when the log names none
  std::vector<RippedTrack> tracks;
};

// nullopt when the bytes are no log of this program or its checksum does not hold: such a log is
// never merged with, only left alone.
std::optional<ReadRipLog> ReadRipLogText(const QByteArray& bytes);

}  // namespace qm::verify
