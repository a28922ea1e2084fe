// The parity the database serves for an entry: either the bare parity words or its file of
// nested boxes (a 4-byte big-endian size that counts the 8-byte head, then a 4-letter name:
// "ftyp", then "CTDB" holding "HEAD" and "DISC", the parity in DISC's "PAR ").
#pragma once

#include <QByteArray>
#include <optional>

namespace qm::lookup {

// The parity's bytes when `file` holds exactly `parityBytes` of them, else nullopt.
std::optional<QByteArray> ExtractCtdbParity(const QByteArray& file, int parityBytes);

}  // namespace qm::lookup
