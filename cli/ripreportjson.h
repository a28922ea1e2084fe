// The JSON report of "quillmere-rip rip --json": every ripped track with its checksums and its
// AccurateRip result, and the disc's ids.
#pragma once

#include <QJsonObject>

#include "ripreport.h"

namespace qm::cli {

QJsonObject RipReportJson(const verify::RipReport& report, const QString& logPath);

}  // namespace qm::cli
