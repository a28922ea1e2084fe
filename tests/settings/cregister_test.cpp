/*
 * Checks that CRegister saves, reads and deletes text settings, and how it maps its section and
 * name arguments onto registry keys. A test works through CRegister and, where the stored form
 * matters, opens the same key with the raw reg functions to look past the wrapper. Reads pass a
 * marker default that no test stores, so getting it back means that nothing was found. gtest
 * builds a new fixture for each test, so a test has to save what it wants to read.
 */
#include "cregister.h"

#include <gtest/gtest.h>

#include "registry.h"
#include "tempstore.h"

namespace qm::settings {
namespace {

using reg::HKEY_LOCAL_MACHINE;
using test::TempStore;

const QString kSection = QStringLiteral("Software\\Test\\Settings");
const QString kDefault = QStringLiteral("<default>");

// The raw size of a stored value, or -1 when it cannot be read.
int StoredSize(const QByteArray& path, const char* name) {
  reg::HKEY key = 0;
  if (reg::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.constData(), 0, reg::KEY_READ, &key)) return -1;
  uint32_t size = 0;
  // A null data buffer asks for the size alone. The size counts bytes as stored, including a
  // terminating NUL if there is one.
  const bool ok = reg::RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) == 0;
  reg::RegCloseKey(key);
  return ok ? static_cast<int>(size) : -1;
}

class CRegisterTest : public ::testing::Test {
 protected:
  TempStore m_store;
  CRegister m_reg;
};

TEST_F(CRegisterTest, UnreadableValuesGiveTheDefault) {
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault), kDefault);  // no key
  // Saving a different name creates the key, so the next read gets past the missing key and fails
  // on the missing value.
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "Other", "x"));
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault),
            kDefault);  // no value
  // A value whose data is empty (size 0), as another program may leave it.
  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSection.toUtf8().constData(), 0,
                               reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
  // Written with the raw call because REGSaveSetting cannot produce this state: even an empty text
  // is stored with its NUL.
  ASSERT_EQ(reg::RegSetValueExA(key, "V", 0, reg::REG_SZ, nullptr, 0), reg::ERROR_SUCCESS);
  reg::RegCloseKey(key);
  // Size 0 proves that the value exists. A missing one would give -1, and the read below would
  // then only repeat the case above.
  EXPECT_EQ(StoredSize(kSection.toUtf8(), "V"), 0);
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault), kDefault);
}

TEST_F(CRegisterTest, EmptyTextIsStoredAsALoneNulAndReadsBackEmpty) {
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "V", QString()));
  // The single NUL byte is what tells a saved empty text from a value of size 0, which reads back
  // as the default.
  EXPECT_EQ(StoredSize(kSection.toUtf8(), "V"), 1);
  const QString read = m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault);
  EXPECT_TRUE(read.isEmpty()) << read.toStdString();
}

TEST_F(CRegisterTest, TextsReadBackUnchanged) {
  const QString texts[] = {"plain",         "C:\\Ripped Audio", "  padded  ",
                           "Grüße, ♫ 東京", "100% sure=yes",    "line\nbreak\r\nand\ttab",
                           "[not a key]",   "#not a comment",   QString(300, 'x')};
  for (const QString& text : texts) {
    ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "V", text));
    // The size is in UTF-8 bytes, not characters, plus one for the NUL: "plain" takes 5 + 1 = 6,
    // while the five letters of "Grüße" alone take 7.
    EXPECT_EQ(StoredSize(kSection.toUtf8(), "V"), text.toUtf8().size() + 1);
    EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault), text);
  }
}

TEST_F(CRegisterTest, StarIsTheKeysDefaultValue) {
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "*", "unnamed"));
  reg::HKEY key = 0;
  ASSERT_EQ(
      reg::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSection.toUtf8().constData(), 0, reg::KEY_READ, &key),
      reg::ERROR_SUCCESS);
  uint32_t size = 0;
  // A null name addresses the key's unnamed value, so this finds the data only if "*" was
  // translated and not stored as a literal name.
  EXPECT_EQ(reg::RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size),
            reg::ERROR_SUCCESS);
  // Seven letters and the NUL.
  EXPECT_EQ(size, 8u);
  reg::RegCloseKey(key);
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "*", kDefault), "unnamed");
  EXPECT_TRUE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, kSection, "*"));
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "*", kDefault), kDefault);
  EXPECT_FALSE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, kSection, "*"));
}

TEST_F(CRegisterTest, OneBackslashAtEitherEndAddressesTheSameKey) {
  const QString spellings[] = {"A\\B", "\\A\\B", "A\\B\\", "\\A\\B\\"};
  int n = 0;
  for (const QString& writeAs : spellings) {
    // Each spelling writes a new number, 1 to 4, so a read cannot pass on the value left by the
    // spelling before it.
    const QString text = QString::number(++n);
    ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, writeAs, "V", text))
        << writeAs.toStdString();
    for (const QString& readAs : spellings)
      EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, readAs, "V", kDefault), text)
          << writeAs.toStdString() << " read as " << readAs.toStdString();
  }
  // Only one goes: a doubled backslash is left in the path, which names no key.
  EXPECT_FALSE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "\\\\A\\B", "V", "x"));
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, "A\\B\\\\", "V", kDefault), kDefault);
  // A lone backslash is the root key itself.
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "\\", "AtRoot", "r"));
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, QString(), "AtRoot", kDefault), "r");
}

TEST_F(CRegisterTest, ReadOnlyKeyIsReadThroughTheFallbackButNotWritten) {
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "V", "before"));
  TempStore::DenyWrites();
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault), "before");
  EXPECT_FALSE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, "V", "after"));
  EXPECT_FALSE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, kSection, "V"));
  // Empty hooks lift the denial, so the last read shows that the refused save and delete left the
  // value alone.
  reg::SetStoreHooks({});
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, kSection, "V", kDefault), "before");
}

TEST_F(CRegisterTest, SavingCreatesEveryMissingKey) {
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "X\\Y\\Z", "V", "deep"));
  for (const char* path : {"X", "X\\Y", "X\\Y\\Z"}) {
    reg::HKEY key = 0;
    EXPECT_EQ(reg::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, reg::KEY_READ, &key),
              reg::ERROR_SUCCESS)
        << path;
    reg::RegCloseKey(key);
  }
  // The lower-case path and name find what was saved in upper case: lookups ignore case.
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, "x\\y\\z", "v", kDefault), "deep");
}

TEST_F(CRegisterTest, DeletingAKeyTakesTheSectionAsGiven) {
  ASSERT_TRUE(m_reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "Del\\Me", "V", "x"));
  EXPECT_FALSE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "\\Del\\Me", QString()));  // not tidied
  // An empty name deletes the key itself instead of a value in it.
  EXPECT_TRUE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Del\\Me", QString()));
  EXPECT_EQ(m_reg.REGGetSetting(HKEY_LOCAL_MACHINE, "Del\\Me", "V", kDefault), kDefault);
  EXPECT_FALSE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Del\\Me", QString()));
  EXPECT_FALSE(m_reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Del\\Me", "V"));
}

}  // namespace
}  // namespace qm::settings
