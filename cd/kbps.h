// The drive panel's read speed and cache size texts.
#pragma once

#include <QString>

class QLocale;

namespace qm::cd {

// "###,### Kbps": the number grouped as the locale groups digits, no digits at all for 0.
QString FormatKbps(quint32 value, const QLocale& locale);

}  // namespace qm::cd
