/*
 * Prints the step's name and blocks on standard input, but only when the environment variable
 * names that step.
 */
#include "repairhold.h"

#include <QByteArray>
#include <cstdio>

namespace qm::cli {

void HoldRepairAt(const char* step) {
  if (qgetenv(kRepairHoldVariable) != step) return;
  std::fprintf(stderr, "repair held at %s\n", step);
  std::fflush(stderr);
  while (std::fgetc(stdin) != EOF) {
  }
}

}  // namespace qm::cli
