/*
 * Asks about standard error, so redirecting standard output changes nothing.
 */
#include "progressline.h"

#include <unistd.h>

namespace qm::cli {

bool ProgressOnTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace qm::cli
