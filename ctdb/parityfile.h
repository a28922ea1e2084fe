// The parity kept beside a rip (with --keep-parity), in the database's own file form, so that a
// repair needs no download: "ftyp" "CTDB", then "CTDB" holding "HEAD" ("VERS") and "DISC" with
// the confidence, the parity size, the CRC and the parity ("CONF", "NPAR", "CRC ", "PAR ").
#pragma once

#include <QByteArray>
#include <cstdint>

namespace qm::ctdb {

inline constexpr char kKeptParityName[] = "Quillmere rip.ctdb";

// The file's bytes for the parity of a disc (kParityBytes) and its CRC.
QByteArray ParityFileBytes(const QByteArray& parity, uint32_t crc);

}  // namespace qm::ctdb
