// The rip log's "Encoder:" line: what writes the files, its version and the settings it runs
// with, e.g. "FLAC: libFLAC 1.4.2, level 8" or "MP3: lame -b 192 - FILE (the installed lame)".
#pragma once

#include <QString>

#include "ripcontext.h"

namespace qm::ripping {

QString DescribeEncoder(const RipFormat& format);

}  // namespace qm::ripping
