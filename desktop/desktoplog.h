// Logging category of the program's desktop services: media-player interface, inhibitor,
// notifications.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
