/*
 * Drives the registry-style calls against a store in a temporary folder and compares their status
 * codes, handles and data. GoogleTest builds a new fixture, and with it a new TempStore, for each
 * test, so tests can reuse key names such as "K". The usual path is a handle from Create or Open,
 * then SetText, Query or a delete call on it, then RegCloseKey. Helpers that return a status leave
 * the judgement to the test, since many tests expect a refusal.
 */
#include "registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "tempstore.h"

namespace qm::reg {
namespace {

using settings::test::TempStore;

// Expects success and reports the path if the call fails, but does not stop the test. The caller
// has to close the returned handle.
HKEY Create(const char* path, uint32_t* disposition = nullptr) {
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, disposition),
            ERROR_SUCCESS)
      << path;
  return key;
}

// Returns the status unchecked, so a test can expect a refusal. An empty path opens the root key
// itself.
LSTATUS Open(const char* path, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, key);
}

LSTATUS SetText(HKEY key, const char* name, const QByteArray& text) {
  // The extra byte is the NUL that QByteArray keeps after its contents, so "hello" is stored as 6
  // bytes.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(text.constData()),
                        static_cast<uint32_t>(text.size() + 1));
}

// The value's bytes, or the query's error code as the text "error N".
QByteArray Query(HKEY key, const char* name) {
  uint32_t size = 0;
  // Without a buffer the call only reports the size, which the second call then needs for its
  // buffer.
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
  if (rc != ERROR_SUCCESS) return "error " + QByteArray::number(rc);
  // The '?' filling would show up in a comparison if the second call left bytes unwritten.
  QByteArray data(static_cast<qsizetype>(size), '?');
  rc =
      RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(data.data()), &size);
  if (rc != ERROR_SUCCESS) return "error " + QByteArray::number(rc);
  return data.first(size);
}

class Registry : public ::testing::Test {
 protected:
  TempStore m_store;
};

TEST_F(Registry, CreatingADeepKeyCreatesEveryKeyAboveIt) {
  uint32_t disposition = 0;
  HKEY key = Create("A\\B\\C", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The last path repeats the deepest key in another case, which has to find the same key.
  for (const char* path : {"A", "A\\B", "A\\B\\C", "a\\b\\c"}) {
    HKEY opened = 0;
    EXPECT_EQ(Open(path, KEY_READ, &opened), ERROR_SUCCESS) << path;
    EXPECT_NE(opened, 0u);
    RegCloseKey(opened);
  }
  key = Create("a\\B\\c", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  // Starts from a value other than 0, so the check below proves that a failed open clears the
  // handle.
  HKEY missing = 123;
  EXPECT_EQ(Open("A\\X", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, 0u);
}

TEST_F(Registry, QueryReportsSizeMoreDataAndType) {
  HKEY key = Create("K");
  ASSERT_EQ(SetText(key, "V", "hello"), ERROR_SUCCESS);
  uint32_t type = 99;
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  char small[3] = {};
  // Three bytes cannot hold the 6 of "hello" with its NUL. The call then fails, yet still sets
  // size to the 6 bytes needed.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, reinterpret_cast<uint8_t*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(Query(key, "v"), QByteArray("hello\0", 6));  // names ignore case
  EXPECT_EQ(Query(key, "W"), "error 2");
  RegCloseKey(key);
}

TEST_F(Registry, DefaultValueIsApartFromNamedValues) {
  HKEY key = Create("K");
  // A null name and an empty name both mean the key's default value, while "*" is an ordinary
  // name. Deleting one must leave the other alone.
  ASSERT_EQ(SetText(key, nullptr, "unnamed"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "*", "star"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, nullptr), QByteArray("unnamed\0", 8));
  EXPECT_EQ(Query(key, ""), QByteArray("unnamed\0", 8));
  EXPECT_EQ(Query(key, "*"), QByteArray("star\0", 5));
  EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, nullptr), "error 2");
  EXPECT_EQ(Query(key, "*"), QByteArray("star\0", 5));
  RegCloseKey(key);
}

TEST_F(Registry, ValuesPersistInAReadableFilePerRoot) {
  HKEY key = Create("Software\\Halvorne Quillmere\\Settings");
  ASSERT_EQ(SetText(key, "Extract Path", "/music/rips"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(m_store.ReadMachineFile().contains("\nExtract Path=sz:/music/rips\n"))
      << m_store.ReadMachineFile().constData();
  // Another root is another file, and does not see the first one's keys.
  HKEY user = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &user), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DeleteKeyRefusesKeysWithKeysBelowAndKeepsTheParent) {
  RegCloseKey(Create("P\\Q\\R"));
  HKEY root = 0;
  ASSERT_EQ(Open("", KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(root, "P\\Q"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(root, "P\\Q\\R"), ERROR_SUCCESS);
  // Deleting again fails, which proves that the first call really removed the key. Its parent
  // stays and can be deleted once nothing is below it.
  EXPECT_EQ(RegDeleteKeyA(root, "P\\Q\\R"), ERROR_FILE_NOT_FOUND);
  HKEY parent = 0;
  EXPECT_EQ(Open("P\\Q", KEY_READ, &parent), ERROR_SUCCESS);
  RegCloseKey(parent);
  EXPECT_EQ(RegDeleteKeyA(root, "p\\q"), ERROR_SUCCESS);
  EXPECT_EQ(Open("P\\Q", KEY_READ, &parent), ERROR_FILE_NOT_FOUND);
  RegCloseKey(root);
}

TEST_F(Registry, HandleOfADeletedKeyReportsIt) {
  HKEY key = Create("Gone");
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Gone"), ERROR_SUCCESS);
  EXPECT_EQ(SetText(key, "V", "x"), ERROR_KEY_DELETED);
  // 1018 is the number of ERROR_KEY_DELETED. The handle stays known after its key is gone, so the
  // answer differs from ERROR_INVALID_HANDLE, and it still has to be closed.
  EXPECT_EQ(Query(key, "V"), "error 1018");
  RegCloseKey(key);
}

TEST_F(Registry, WriteAccessFollowsTheStoresPermission) {
  HKEY key = Create("K");
  ASSERT_EQ(SetText(key, "V", "kept"), ERROR_SUCCESS);
  // The key, its value and a handle with full access must exist before this call, because creating
  // and writing are refused from here on.
  TempStore::DenyWrites();
  HKEY other = 0;
  EXPECT_EQ(Open("K", KEY_ALL_ACCESS, &other), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Open("K", KEY_READ, &other), ERROR_SUCCESS);
  EXPECT_EQ(Query(other, "V"), QByteArray("kept\0", 5));
  EXPECT_EQ(SetText(other, "V", "changed"), ERROR_ACCESS_DENIED);  // a read-only handle
  EXPECT_EQ(SetText(key, "V", "changed"), ERROR_ACCESS_DENIED);    // the store refuses too
  EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_ACCESS_DENIED);
  HKEY created = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr),
            ERROR_ACCESS_DENIED);
  // The refused write and delete must not have changed what readers see either.
  EXPECT_EQ(Query(key, "V"), QByteArray("kept\0", 5));
  RegCloseKey(other);
  RegCloseKey(key);
}

TEST_F(Registry, ReadOnlyFolderDeniesWritesByDefault) {
  // Permission bits do not hold root back, so the open below would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  RegCloseKey(Create("K"));
  ASSERT_TRUE(QFile::setPermissions(m_store.Folder(), QFile::ReadOwner | QFile::ExeOwner));
  HKEY key = 0;
  EXPECT_EQ(Open("K", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // Entries cannot be removed from a folder without write permission, so it is given back before
  // the fixture is torn down. The check above does not end the test on failure, so this line is
  // still reached.
  QFile::setPermissions(m_store.Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Registry, KeyNamesNeverReachTheFileSystem) {
  // Dots and slashes are plain characters in a key name; only the backslash separates keys.
  for (const char* path : {"..\\..\\escape", "../../escape", "/tmp/escape", "x\\..\\..\\y"}) {
    HKEY key = Create(path);
    EXPECT_EQ(SetText(key, "V", path), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "V"), QByteArray(path) + '\0');
    RegCloseKey(key);
  }
  QStringList everything;
  // Hidden entries and folders are listed as well, so a stray file of either sort would break the
  // comparison. The list is sorted because the iterator promises no order.
  QDirIterator it(m_store.ConfigHome(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) everything << QDir(m_store.ConfigHome()).relativeFilePath(it.next());
  everything.sort();
  // The lock file stays: removing it could let two programs lock two different files.
  EXPECT_EQ(everything, QStringList({"Quillmere", "Quillmere/HKEY_LOCAL_MACHINE.conf",
                                     "Quillmere/HKEY_LOCAL_MACHINE.conf.lock"}));
  EXPECT_FALSE(QFileInfo::exists("/tmp/escape"));
}

TEST_F(Registry, BadHandlesAndPathsAreRefused) {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyExA(0x1234567, "K", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(0x1234567), ERROR_INVALID_HANDLE);
  // The path holds two backslashes in a row, and so an empty key name between them.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_INVALID_PARAMETER);
  key = Create("K");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  // A closed handle stays refused for writing too, not just for a second close.
  EXPECT_EQ(SetText(key, "V", "x"), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace qm::reg
