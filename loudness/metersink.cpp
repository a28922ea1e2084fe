#include "metersink.h"

namespace qm::loudness {

bool MeterSink::Write(const void* pcm, size_t bytes, QString* error) {
  if (!m_meter.Valid()) {
    *error = QStringLiteral("the loudness meter could not be made");
    return false;
  }
  m_meter.Feed(pcm, bytes);
  return true;
}

bool MeterSink::Finish(QString*) {
  return true;
}

}  // namespace qm::loudness
