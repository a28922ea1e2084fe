/*
 * Declares the ripping log category for the sources that use it.
 */
#pragma once

#include <QLoggingCategory>

namespace qm::ripping {
Q_DECLARE_LOGGING_CATEGORY(lcRipping)
}
