// Writes AccurateRip disc files for the tests, byte by byte as the database lays them out.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "discids.h"

namespace qm::test {

struct DbTrack {
  uint8_t confidence;
  uint32_t checksum;
  uint32_t frame450 = 0;
};

inline void PutLe32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// One entry: track count, id1, id2, CDDB id, then confidence and two checksums per track.
inline QByteArray DbEntry(const qm::verify::DiscIds& ids, const std::vector<DbTrack>& tracks) {
  QByteArray out;
  out.append(char(tracks.size()));
  PutLe32(out, ids.id1);
  PutLe32(out, ids.id2);
  PutLe32(out, ids.cddb);
  for (const DbTrack& t : tracks) {
    out.append(char(t.confidence));
    PutLe32(out, t.checksum);
    PutLe32(out, t.frame450);
  }
  return out;
}

}  // namespace qm::test
