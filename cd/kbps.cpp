#include "kbps.h"

#include <QLocale>

namespace qm::cd {

QString FormatKbps(quint32 value, const QLocale& locale) {
  const QString unit = QStringLiteral(" Kbps");
  if (value == 0) return unit;
  // The pattern asks for grouping even where the locale's defaults leave it out (the C locale).
  QLocale grouping = locale;
  grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouping.toString(static_cast<qulonglong>(value)) + unit;
}

}  // namespace qm::cd
