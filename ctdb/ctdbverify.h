// The verdict on a whole disc from the database's entries and the sums of the rip: a CRC that
// one entry holds at some offset (another pressing) makes the rip accurate; otherwise the most
// trusted entry whose parity can be had says how many samples differ and whether the parity can
// repair them. Entries of a disc of another length are not this disc.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "ctdbclient.h"
#include "disccrc.h"
#include "paritydecoder.h"
#include "parityencoder.h"

namespace qm::ctdb {

enum class CtdbStatus { Accurate, Repairable, Unrepairable, NotInDatabase, NotVerified };

struct CtdbVerdict {
  CtdbStatus status = CtdbStatus::NotVerified;
  int confidence = 0;             // Accurate: rips in the database with this CRC
  int entries = 0;                // entries of this disc in the answer
  uint64_t differingSamples = 0;  // Repairable
  int offset = 0;                 // the pressing's shift, in samples (Accurate, Repairable)
  int entry = -1;                 // index of the entry that decided, -1 none
  QString reason;                 // NotVerified; Unrepairable: why
  RepairPlan plan;                // Repairable: the fixes

  // "CTDB: accurately ripped (confidence 3)", "CTDB: differs in 12 samples, can be repaired"...
  QString Text() const;
  // "accurate", "repairable", "unrepairable", "not_in_database", "not_verified"
  QString StatusName() const;
};

// The parity of an entry (kParityBytes) or an empty array with the reason; called at most once.
using ParityFetch = std::function<QByteArray(const lookup::CtdbEntry& entry, QString* reason)>;

CtdbVerdict VerifyDisc(const lookup::CtdbAnswer& answer, const DiscCrc& crc,
                       const ParityEncoder& parity, const ParityFetch& fetchParity);

// A repaired rip judged again by the answer its check already had (nothing more is asked): the
// accurate verdict when its CRC is one the disc's entries hold at some pressing offset.
std::optional<CtdbVerdict> VerifyRepairedDisc(const lookup::CtdbAnswer& answer, const DiscCrc& crc);

}  // namespace qm::ctdb
