/*
 * Carries texts between QString and the UTF-8 bytes of the registry calls. Each operation opens
 * its key, makes its change or query and closes the key again, so no handle outlives a call.
 * Saving stores a terminating NUL with the text and reading takes it off, so the two must change
 * together.
 */
#include "cregister.h"

#include <QByteArray>

namespace qm::settings {
namespace {

// "*" names the key's default value, which the registry calls take as a null name.
const char* ValueName(const QByteArray& name) {
  // The result points into the caller's byte array, so callers keep the name in a local variable
  // until the registry call has returned.
  return name == "*" ? nullptr : name.constData();
}

}  // namespace

bool CRegister::REGDeleteSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey) {
  reg::HKEY key = 0;
  if (!sKey.isEmpty()) {
    const QByteArray path = NormalizeKeyPath(sSection).toUtf8();
    if (reg::RegOpenKeyExA(regHKEY, path.constData(), 0, reg::KEY_ALL_ACCESS, &key) !=
        reg::ERROR_SUCCESS)
      return false;
    const QByteArray name = sKey.toUtf8();
    const bool deleted = reg::RegDeleteValueA(key, ValueName(name)) == reg::ERROR_SUCCESS;
    reg::RegCloseKey(key);
    return deleted;
  }
  // An empty path opens the root key itself, and the section is then deleted as a key below it.
  // That fails while the section still has keys of its own below it.
  const QByteArray root = NormalizeKeyPath(QString()).toUtf8();
  if (reg::RegOpenKeyExA(regHKEY, root.constData(), 0, reg::KEY_ALL_ACCESS, &key) !=
      reg::ERROR_SUCCESS)
    return false;
  // The section is deleted as given, without normalising.
  const QByteArray section = sSection.toUtf8();
  const bool deleted = reg::RegDeleteKeyA(key, section.constData()) == reg::ERROR_SUCCESS;
  reg::RegCloseKey(key);
  return deleted;
}

QString CRegister::REGGetSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey,
                                 const QString& sDefault) {
  QString result = sDefault;
  const QByteArray path = NormalizeKeyPath(sSection).toUtf8();
  reg::HKEY key = 0;
  reg::LSTATUS rc = reg::RegOpenKeyExA(regHKEY, path.constData(), 0, reg::KEY_ALL_ACCESS, &key);
  // A user who may not change the store can still read it, so a refused full access is tried again
  // with read access.
  if (rc == reg::ERROR_ACCESS_DENIED)
    rc = reg::RegOpenKeyExA(regHKEY, path.constData(), 0, reg::KEY_READ, &key);
  if (rc != reg::ERROR_SUCCESS) return result;
  const QByteArray name = sKey.toUtf8();
  uint32_t size = 0;
  // The first query has no buffer and only reports the size. If the value grows before the second
  // query, that one fails and the default is returned.
  if (reg::RegQueryValueExA(key, ValueName(name), nullptr, nullptr, nullptr, &size) ==
          reg::ERROR_SUCCESS &&
      size > 0) {
    QByteArray buffer(static_cast<qsizetype>(size), ' ');
    uint32_t length = size;
    // The last byte is the NUL: "abc" reports 4 bytes and 3 are converted. A stored empty text is
    // 1 byte and comes back empty, not as sDefault.
    if (reg::RegQueryValueExA(key, ValueName(name), nullptr, nullptr,
                              reinterpret_cast<uint8_t*>(buffer.data()),
                              &length) == reg::ERROR_SUCCESS &&
        length > 0) {
      // The size the second query reports: the value may have been rewritten in between.
      result = QString::fromUtf8(buffer.first(length - 1));
    }
  }
  reg::RegCloseKey(key);
  return result;
}

bool CRegister::REGSaveSetting(reg::HKEY regHKEY, const QString& sSection, const QString& sKey,
                               const QString& sValue) {
  const QByteArray path = NormalizeKeyPath(sSection).toUtf8();
  reg::HKEY key = 0;
  uint32_t disposition = 0;
  if (reg::RegCreateKeyExA(regHKEY, path.constData(), 0, nullptr, reg::REG_OPTION_NON_VOLATILE,
                           reg::KEY_ALL_ACCESS, nullptr, &key, &disposition) != reg::ERROR_SUCCESS)
    return false;
  const QByteArray name = sKey.toUtf8();
  const QByteArray text = sValue.toUtf8();  // toUtf8() keeps a NUL after the bytes
  // The size counts the NUL, so "abc" is stored as 4 bytes and an empty text as 1.
  const bool stored =
      reg::RegSetValueExA(key, ValueName(name), 0, reg::REG_SZ,
                          reinterpret_cast<const uint8_t*>(text.constData()),
                          static_cast<uint32_t>(text.size() + 1)) == reg::ERROR_SUCCESS;
  reg::RegCloseKey(key);
  return stored;
}

// "\A\B\" becomes "A\B". A lone "\" is used up by the first step and leaves an empty path, which
// means the root key.
QString CRegister::NormalizeKeyPath(QString path) {
  if (path.startsWith('\\')) path.remove(0, 1);
  if (path.endsWith('\\')) path.chop(1);
  return path;
}

}  // namespace qm::settings
