// Reads the CUETools database's XML answer to a TOC lookup: one <entry> per submitted rip of the
// disc (its CRC, how many rips agree, its parity and the rip's own TOC). Anything else in the
// answer (metadata) is skipped. An answer that is not such XML, declares a document type, or
// holds a malformed entry is refused with the reason.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

#include "lookupids.h"

namespace qm::lookup {

constexpr int kMaxCtdbEntries = 100;
constexpr qint64 kMaxCtdbAnswerBytes = 1024 * 1024;

struct CtdbEntry {
  QString id;             // the database's number for the entry
  uint32_t crc = 0;       // "crc32"
  int confidence = 0;     // rips that agree
  int npar = 0;           // parity words per column
  int stride = 0;         // stereo samples per row
  QString parityUrl;      // "hasparity": where the whole parity is, empty when nowhere
  QByteArray parityHead;  // "parity": the start of the parity (base64 in the answer)
  DiscToc toc;            // the entry's own table of contents
};

std::optional<QVector<CtdbEntry>> ParseCtdbAnswer(const QByteArray& xml, QString* error);

}  // namespace qm::lookup
