#include "ctdbparity.h"

#include <QByteArrayView>

namespace qm::lookup {

namespace {

struct Box {
  QByteArrayView name;
  QByteArrayView body;
};

// The box at `at` of `data`, advancing `at` past it; nullopt when its size does not fit.
std::optional<Box> NextBox(QByteArrayView data, qsizetype* at) {
  if (data.size() - *at < 8) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + *at);
  const quint64 size = (quint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  if (size < 8 || size > quint64(data.size() - *at)) return std::nullopt;
  Box box{data.sliced(*at + 4, 4), data.sliced(*at + 8, qsizetype(size) - 8)};
  *at += qsizetype(size);
  return box;
}

// The body of the first box named `name` directly inside `data`.
std::optional<QByteArrayView> Find(QByteArrayView data, QByteArrayView name) {
  qsizetype at = 0;
  while (at < data.size()) {
    const std::optional<Box> box = NextBox(data, &at);
    if (!box) return std::nullopt;
    if (box->name == name) return box->body;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArray> ExtractCtdbParity(const QByteArray& file, int parityBytes) {
  if (file.size() == parityBytes) return file;
  const std::optional<QByteArrayView> type = Find(file, "ftyp");
  if (!type || *type != QByteArrayView("CTDB")) return std::nullopt;
  const std::optional<QByteArrayView> ctdb = Find(file, "CTDB");
  if (!ctdb) return std::nullopt;
  const std::optional<QByteArrayView> disc = Find(*ctdb, "DISC");
  if (!disc) return std::nullopt;
  const std::optional<QByteArrayView> parity = Find(*disc, "PAR ");
  if (!parity || parity->size() != parityBytes) return std::nullopt;
  return parity->toByteArray();
}

}  // namespace qm::lookup
