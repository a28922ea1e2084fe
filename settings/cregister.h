// Reads, writes and deletes text values of the registry store. Holds no state: callers make
// one for each pass over the settings.
#pragma once

#include <QString>

#include "registry.h"

namespace qm::settings {

class CRegister {
 public:
  // True when the value (or, with an empty sKey, the key sSection itself) was deleted.
  bool REGDeleteSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey);
  // The stored text, or sDefault when the key or value is missing, empty or unreadable.
  QString REGGetSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey,
                        const QString& sDefault);
  // True when the text was stored.
  bool REGSaveSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey,
                      const QString& sValue);

 private:
  // Drops one "\" at the start and then one at the end, if there.
  QString NormalizeKeyPath(QString path);
};

}  // namespace qm::settings
