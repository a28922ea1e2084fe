// Gives each test its own empty settings folder ($XDG_CONFIG_HOME) and the store's default
// hooks, and puts both back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "regstore.h"

namespace qm::settings::test {

class TempStore {
 public:
  TempStore()
      : m_saved(qgetenv("XDG_CONFIG_HOME")),
        m_hadSaved(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    EXPECT_TRUE(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    reg::SetStoreHooks({});
  }
  ~TempStore() {
    reg::SetStoreHooks({});
    if (m_hadSaved)
      qputenv("XDG_CONFIG_HOME", m_saved);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

  QString ConfigHome() const { return m_dir.path(); }
  QString Folder() const { return m_dir.path() + "/Quillmere"; }
  QString MachineFile() const { return Folder() + "/HKEY_LOCAL_MACHINE.conf"; }

  QByteArray ReadMachineFile() const {
    QFile f(MachineFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteMachineFile(const QByteArray& bytes) const {
    QDir().mkpath(Folder());
    QFile f(MachineFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // Files in the settings folder other than the lock file.
  QStringList FolderFiles() const {
    QStringList files = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("HKEY_LOCAL_MACHINE.conf.lock"));
    return files;
  }

  // Denies every change to the store, as a file the user may not write would.
  static void DenyWrites() {
    reg::StoreHooks hooks;
    hooks.mayWrite = [](const QString&, const QByteArray&) { return false; };
    reg::SetStoreHooks(hooks);
  }

 private:
  QTemporaryDir m_dir;
  QByteArray m_saved;
  bool m_hadSaved;
};

}  // namespace qm::settings::test
