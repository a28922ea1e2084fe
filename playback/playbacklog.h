// The playback subsystem's logging category.
#pragma once

#include <QLoggingCategory>

namespace qm::playback {
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
}
