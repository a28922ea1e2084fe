/*
 * Nests length-prefixed boxes from the inside out to form the parity file in memory.
 */
#include "parityfile.h"

#include "ctdblayout.h"

namespace qm::ctdb {

namespace {

QByteArray BigEndian(uint32_t value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = char(value >> (24 - 8 * i));
  return bytes;
}

QByteArray Box(const char* name, const QByteArray& body) {
  // The length counts its own four bytes and the name's four, so a 4-byte body gives 12; the name
  // must have four characters.
  return BigEndian(uint32_t(body.size() + 8)) + QByteArray(name, 4) + body;
}

}  // namespace

QByteArray ParityFileBytes(const QByteArray& parity, uint32_t crc) {
  const QByteArray disc = Box("CONF", BigEndian(1)) + Box("NPAR", BigEndian(kParityWords)) +
                          Box("CRC ", BigEndian(crc)) + Box("PAR ", parity);
  return Box("ftyp", "CTDB") +
         Box("CTDB", Box("HEAD", Box("VERS", BigEndian(0x101))) + Box("DISC", disc));
}

}  // namespace qm::ctdb
