/*
 * Answers a small set of Windows registry calls from one settings file per root key. RegOpenKeyExA
 * and RegCreateKeyExA turn a path into a numbered handle, and later calls look that number up to
 * learn the root, the path and the rights asked for at opening. A handle holds no values: queries
 * read the store again, and changes run inside RootStore::Modify on the tree it supplies, setting
 * `changed` when they altered something. A key may exist without an entry of its own, merely
 * because a key below it has one.
 */
#include "registry.h"

#include <QList>
#include <cstring>
#include <map>
#include <mutex>

#include "regstore.h"

namespace qm::reg {
namespace {

constexpr REGSAM kDelete = 0x10000;
constexpr REGSAM kWriteDac = 0x40000;
constexpr REGSAM kWriteOwner = 0x80000;
// Asking for any one of these makes the open and create calls check that the store may be changed.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | kDelete | kWriteDac | kWriteOwner;

struct OpenKey {
  HKEY root = 0;
  QByteArray path;  // below the root, as stored
  REGSAM access = 0;
};

// Guards both the table and the next number below.
std::mutex g_handlesMutex;
std::map<HKEY, OpenKey> g_handles;
// Starts at 1, because 0 means no handle.
HKEY g_nextHandle = 1;

// Also serves as the test for a root: any other handle gives null.
const char* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

RootStore StoreFor(HKEY root) {
  return RootStore(StoreFilePath(root));
}

bool Resolve(HKEY key, OpenKey& out) {
  if (RootName(key)) {
    out = OpenKey{key, {}, KEY_ALL_ACCESS};
    return true;
  }
  std::lock_guard lock(g_handlesMutex);
  const auto it = g_handles.find(key);
  if (it == g_handles.end()) return false;
  // Copied under the lock, so the caller goes on without it and a RegCloseKey on another thread
  // cannot pull the entry away.
  out = it->second;
  return true;
}

HKEY NewHandle(OpenKey key) {
  std::lock_guard lock(g_handlesMutex);
  // Skips 0, handles still open and the range from HKEY_CLASSES_ROOT up, where the roots lie; on
  // reaching that range the count starts again at 1.
  while (g_handles.count(g_nextHandle) || g_nextHandle == 0 || g_nextHandle >= HKEY_CLASSES_ROOT)
    g_nextHandle = g_nextHandle >= HKEY_CLASSES_ROOT ? 1 : g_nextHandle + 1;
  const HKEY handle = g_nextHandle++;
  g_handles[handle] = std::move(key);
  return handle;
}

QByteArray JoinPath(const QByteArray& base, const char* sub) {
  if (!sub || !*sub) return base;
  if (base.isEmpty()) return QByteArray(sub);
  return base + '\\' + QByteArray(sub);
}

bool HasKeysBelow(const RegTree& tree, const QByteArray& folded) {
  // The separator keeps siblings out: for "soft" the search starts at "soft\", so "soft\x" is
  // found and "software" is not. The map is sorted, so looking at the first key from there on is
  // enough.
  const QByteArray prefix = folded.isEmpty() ? QByteArray() : folded + '\\';
  const auto it = tree.keys.lower_bound(prefix);
  return it != tree.keys.end() && it->first.startsWith(prefix) && it->first != folded;
}

bool KeyExists(const RegTree& tree, const QByteArray& path) {
  const QByteArray folded = FoldName(path);
  return path.isEmpty() || tree.keys.count(folded) || HasKeysBelow(tree, folded);
}

// The path with the spelling of the keys that already exist, the rest as given.
QByteArray CasedPath(const RegTree& tree, const QByteArray& path) {
  if (path.isEmpty()) return path;
  const QList<QByteArray> parts = path.split('\\');
  // Tries the longest leading part first. With Software\App stored, software\app\New fails at 3
  // parts, matches at 2 and becomes Software\App\New.
  for (qsizetype n = parts.size(); n > 0; --n) {
    const QByteArray folded = FoldName(parts.first(n).join('\\'));
    auto it = tree.keys.find(folded);
    if (it == tree.keys.end()) {
      // A key without an entry takes its spelling from the first key below it.
      it = tree.keys.lower_bound(folded + '\\');
      if (it == tree.keys.end() || !it->first.startsWith(folded + '\\')) continue;
    }
    QList<QByteArray> cased = it->second.path.split('\\').first(n);
    cased += parts.sliced(n);
    return cased.join('\\');
  }
  return path;
}

// Returns ERROR_SUCCESS, which is zero, when writing is allowed, so a caller's `if` is taken on
// refusal. The text set here is what a failed save reports as its reason.
LSTATUS Denied(const RootStore& store, const QByteArray& path) {
  if (store.MayWrite(path)) return ERROR_SUCCESS;
  SetLastErrorText(QStringLiteral("The settings store may not be changed here (key \"%1\")")
                       .arg(QString::fromUtf8(path)));
  return ERROR_ACCESS_DENIED;
}

// Runs a change on an existing key's entry of the store's file.
LSTATUS ModifyKey(const OpenKey& key, const std::function<LSTATUS(RegKey&, bool&)>& change) {
  RootStore store = StoreFor(key.root);
  if (const LSTATUS rc = Denied(store, key.path)) return rc;
  return store.Modify([&](RegTree& tree, bool& changed) -> int32_t {
    // Checked in the tree being changed, since the key may have been deleted after the handle was
    // opened.
    if (!KeyExists(tree, key.path)) return ERROR_KEY_DELETED;
    // Must come before the entry is made: operator[] can add one with an empty path, and CasedPath
    // would then take its spelling from that.
    const QByteArray cased = CasedPath(tree, key.path);
    RegKey& entry = tree.keys[FoldName(key.path)];
    if (entry.path.isEmpty()) entry.path = cased;
    return change(entry, changed);
  });
}

}  // namespace

QString StoreFilePath(uint32_t root) {
  const char* name = RootName(root);
  if (!name) return {};
  return StoreFolder() + '/' + QLatin1StringView(name) + QStringLiteral(".conf");
}

LSTATUS RegOpenKeyExA(HKEY hKey, const char* lpSubKey, uint32_t, REGSAM samDesired,
                      HKEY* phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = 0;
  OpenKey base;
  if (!Resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  const QByteArray path = JoinPath(base.path, lpSubKey);
  if (!IsValidKeyPath(path)) return ERROR_FILE_NOT_FOUND;
  const RootStore store = StoreFor(base.root);
  const RegTree tree = store.Read();
  if (!KeyExists(tree, path)) return ERROR_FILE_NOT_FOUND;
  // Write permission is tested after existence, so a missing key gives ERROR_FILE_NOT_FOUND even
  // in a store that may not be changed.
  if (samDesired & kWriteRights)
    if (const LSTATUS rc = Denied(store, path)) return rc;
  *phkResult = NewHandle({base.root, CasedPath(tree, path), samDesired});
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY hKey, const char* lpSubKey, uint32_t, char*, uint32_t,
                        REGSAM samDesired, const void*, HKEY* phkResult,
                        uint32_t* lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = 0;
  OpenKey base;
  if (!Resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  const QByteArray path = JoinPath(base.path, lpSubKey);
  if (!IsValidKeyPath(path)) return ERROR_INVALID_PARAMETER;
  RootStore store = StoreFor(base.root);
  QByteArray cased;
  bool created = false;
  // An existing key needs a writable store only when write rights are asked for; a missing one
  // needs it in any case, because it has to be added.
  if (KeyExists(store.Read(), path)) {
    if (samDesired & kWriteRights)
      if (const LSTATUS rc = Denied(store, path)) return rc;
  } else if (const LSTATUS rc = Denied(store, path)) {
    return rc;
  }
  const LSTATUS rc = store.Modify([&](RegTree& tree, bool& changed) -> int32_t {
    cased = CasedPath(tree, path);
    // Asked again, because the tree may differ from the one read above.
    if (KeyExists(tree, path)) return ERROR_SUCCESS;
    // Keys above get no entry; they exist through this one.
    tree.keys[FoldName(path)].path = cased;
    changed = created = true;
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle({base.root, cased, samDesired});
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY hKey, const char* lpValueName, uint32_t* lpReserved, uint32_t* lpType,
                         uint8_t* lpData, uint32_t* lpcbData) {
  OpenKey key;
  if (!Resolve(hKey, key)) return ERROR_INVALID_HANDLE;
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const RegTree tree = StoreFor(key.root).Read();
  if (!KeyExists(tree, key.path)) return ERROR_KEY_DELETED;
  const auto entry = tree.keys.find(FoldName(key.path));
  // The key exists only through keys below it and so has no values.
  if (entry == tree.keys.end()) return ERROR_FILE_NOT_FOUND;
  const auto value = entry->second.values.find(FoldName(lpValueName ? lpValueName : ""));
  if (value == entry->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const QByteArray& data = value->second.data;
  const auto size = static_cast<uint32_t>(data.size());
  if (lpType) *lpType = value->second.type;
  if (!lpData) {
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  // Taken before the size overwrites it. With room for 4 bytes and a value of 6, the caller gets
  // ERROR_MORE_DATA and the size 6, and no bytes are copied.
  const uint32_t room = *lpcbData;
  *lpcbData = size;
  if (room < size) return ERROR_MORE_DATA;
  std::memcpy(lpData, data.constData(), size);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY hKey, const char* lpValueName, uint32_t, uint32_t dwType,
                       const uint8_t* lpData, uint32_t cbData) {
  OpenKey key;
  if (!Resolve(hKey, key)) return ERROR_INVALID_HANDLE;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const QByteArray name(lpValueName ? lpValueName : "");
  const QByteArray data(reinterpret_cast<const char*>(lpData), cbData);
  return ModifyKey(key, [&](RegKey& entry, bool& changed) -> LSTATUS {
    const QByteArray folded = FoldName(name);
    const auto found = entry.values.find(folded);
    const bool exists = found != entry.values.end();
    // Saving the same type and bytes again leaves `changed` false.
    if (exists && found->second.type == dwType && found->second.data == data) return ERROR_SUCCESS;
    RegValue& value = exists ? found->second : entry.values[folded];
    if (!exists) value.name = name;  // an existing value keeps its spelling
    value.type = dwType;
    value.data = data;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueA(HKEY hKey, const char* lpValueName) {
  OpenKey key;
  if (!Resolve(hKey, key)) return ERROR_INVALID_HANDLE;
  if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const QByteArray folded = FoldName(lpValueName ? lpValueName : "");
  return ModifyKey(key, [&](RegKey& entry, bool& changed) -> LSTATUS {
    // The key stays, even when its last value goes.
    if (entry.values.erase(folded) == 0) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
  OpenKey base;
  if (!Resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  if (!lpSubKey || !*lpSubKey) return ERROR_INVALID_PARAMETER;
  const QByteArray path = JoinPath(base.path, lpSubKey);
  if (!IsValidKeyPath(path)) return ERROR_FILE_NOT_FOUND;
  RootStore store = StoreFor(base.root);
  if (const LSTATUS rc = Denied(store, path)) return rc;
  return store.Modify([&](RegTree& tree, bool& changed) -> int32_t {
    const QByteArray folded = FoldName(path);
    if (!KeyExists(tree, path)) return ERROR_FILE_NOT_FOUND;
    // A key with others below it is refused, so a whole branch has to be removed from the bottom
    // up.
    if (HasKeysBelow(tree, folded)) return ERROR_ACCESS_DENIED;
    const qsizetype cut = path.lastIndexOf('\\');
    // Taken before the erase, as the entry about to go may be the one that holds the parent's
    // spelling. Deleting Software\App as the last key below Software leaves Software with an
    // entry.
    const QByteArray parent = cut < 0 ? QByteArray() : CasedPath(tree, path.first(cut));
    tree.keys.erase(folded);
    // The key above stays, as a key of its own, even when this was all it held.
    if (!parent.isEmpty() && !KeyExists(tree, parent)) tree.keys[FoldName(parent)].path = parent;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  // Roots are never in the table, so closing one succeeds and changes nothing.
  if (RootName(hKey)) return ERROR_SUCCESS;
  std::lock_guard lock(g_handlesMutex);
  return g_handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace qm::reg
