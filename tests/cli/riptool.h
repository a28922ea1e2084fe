// The quillmere-rip under test: the one in QUILLMERE_TOOLS_DIR, else the one this build made.
#pragma once

#include <QFileInfo>
#include <QString>

namespace qm::test {

inline QString RipToolPath() {
  const QString dir = qEnvironmentVariable("QUILLMERE_TOOLS_DIR");
  if (!dir.isEmpty() && QFileInfo::exists(dir + "/quillmere-rip")) return dir + "/quillmere-rip";
  return QStringLiteral(QUILLMERE_RIP_PATH);
}

}  // namespace qm::test
