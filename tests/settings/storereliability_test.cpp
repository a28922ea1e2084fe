// The store under a writer that dies, two programs writing at once, and files damaged outside
// the program. Child processes are forked so that each has its own view of the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "cregister.h"
#include "registry.h"
#include "regstore.h"
#include "tempstore.h"

namespace qm::settings {
namespace {

using reg::HKEY_LOCAL_MACHINE;
using test::TempStore;

const QString kSection = QStringLiteral("Software\\Test\\Settings");

QString Get(const QString& name) {
  return CRegister().REGGetSetting(HKEY_LOCAL_MACHINE, kSection, name, "<missing>");
}

bool Save(const QString& name, const QString& text) {
  return CRegister().REGSaveSetting(HKEY_LOCAL_MACHINE, kSection, name, text);
}

// Runs `body` in a child process; returns its wait status.
int RunChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

class StoreReliability : public ::testing::Test {
 protected:
  TempStore m_store;
};

TEST_F(StoreReliability, WriterKilledBeforeTheReplaceLeavesThePreviousFile) {
  ASSERT_TRUE(Save("A", "old"));
  ASSERT_TRUE(Save("B", "kept"));
  const QByteArray before = m_store.ReadMachineFile();
  const int status = RunChild([] {
    reg::StoreHooks hooks;
    hooks.beforeReplace = [] { ::raise(SIGKILL); };
    reg::SetStoreHooks(hooks);
    Save("A", "new");
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(m_store.ReadMachineFile(), before);
  EXPECT_EQ(Get("A"), "old");
  EXPECT_EQ(Get("B"), "kept");
  // The dead writer's lock does not block the next one.
  ASSERT_TRUE(Save("A", "newer"));
  EXPECT_EQ(Get("A"), "newer");
  EXPECT_EQ(Get("B"), "kept");
  for (const QString& name : m_store.FolderFiles())
    EXPECT_FALSE(name.contains("damaged")) << name.toStdString();
}

TEST_F(StoreReliability, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int kValuesEach = 25;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    if (children[c] == 0) {
      ::close(go[1]);
      char byte;
      (void)!::read(go[0], &byte, 1);  // both start when the parent closes the pipe
      bool ok = true;
      for (int i = 0; i < kValuesEach; ++i)
        ok = Save(QStringLiteral("P%1-%2").arg(c).arg(i), QString::number(i * 10 + c)) && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kValuesEach; ++i)
      EXPECT_EQ(Get(QStringLiteral("P%1-%2").arg(c).arg(i)), QString::number(i * 10 + c))
          << c << " " << i;
}

struct DamagedFile {
  const char* what;
  QByteArray bytes;
  friend void PrintTo(const DamagedFile& file, std::ostream* out) { *out << file.what; }
};

class DamagedStore : public StoreReliability, public ::testing::WithParamInterface<DamagedFile> {};

// Each file holds A=1 on sound lines before the damage, and C=3 after it.
TEST_P(DamagedStore, IsReadAsFarAsSoundAndKeptAsideWhenReplaced) {
  m_store.WriteMachineFile(GetParam().bytes);
  EXPECT_EQ(Get("A"), "1");
  EXPECT_EQ(Get("C"), "<missing>");

  ASSERT_TRUE(Save("B", "2"));
  QStringList aside = m_store.FolderFiles().filter("HKEY_LOCAL_MACHINE.conf.damaged-");
  ASSERT_EQ(aside.size(), 1) << m_store.FolderFiles().join(' ').toStdString();
  QFile kept(m_store.Folder() + '/' + aside.first());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), GetParam().bytes);

  // The replacement is sound: no further copy is kept on the next change.
  EXPECT_EQ(Get("A"), "1");
  EXPECT_EQ(Get("B"), "2");
  ASSERT_TRUE(Save("B", "22"));
  EXPECT_EQ(m_store.FolderFiles().filter("damaged").size(), 1);
  EXPECT_EQ(Get("A"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(
        DamagedFile{"garbage_line",
                    "[Software\\Test\\Settings]\nA=sz:1\n\x01\x02garbage\nC=sz:3\n"},
        DamagedFile{"cut_off", "[Software\\Test\\Settings]\nA=sz:1\nC=sz:3"},
        DamagedFile{"binary_tail", QByteArray("[Software\\Test\\Settings]\nA=sz:1\n\0\0\0\xff\xfe"
                                              "C=sz:3\n",
                                              44)},
        DamagedFile{"broken_escape", "[Software\\Test\\Settings]\nA=sz:1\nC=sz:%Z3\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StoreReliability, FileWithNothingSoundReadsAsEmpty) {
  QByteArray noise;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919) & 0xFF);
  m_store.WriteMachineFile(noise);
  EXPECT_EQ(Get("A"), "<missing>");
  ASSERT_TRUE(Save("A", "fresh"));
  EXPECT_EQ(Get("A"), "fresh");
  EXPECT_EQ(m_store.FolderFiles().filter("damaged").size(), 1);
}

struct LeftoverLock {
  const char* what;
  bool holderKilled;  // a process took the lock and was killed holding it
  friend void PrintTo(const LeftoverLock& row, std::ostream* out) { *out << row.what; }
};

class StaleLock : public StoreReliability, public ::testing::WithParamInterface<LeftoverLock> {};

TEST_P(StaleLock, NeverBlocksTheNextSave) {
  ASSERT_TRUE(Save("A", "old"));
  const QByteArray lockPath = QFile::encodeName(m_store.MachineFile() + ".lock");
  if (GetParam().holderKilled) {
    const int status = RunChild([&] {
      const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
      if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
  } else {
    QFile::remove(QString::fromUtf8(lockPath));
    QFile empty(QString::fromUtf8(lockPath));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  int replaces = 0;
  reg::StoreHooks hooks;
  hooks.beforeReplace = [&replaces] { ++replaces; };
  reg::SetStoreHooks(hooks);
  {
    // A pass over many values is one replace of the file.
    reg::StoreBatch batch(HKEY_LOCAL_MACHINE);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(Save(QStringLiteral("V%1").arg(i), "x"));
    EXPECT_EQ(batch.Commit(), reg::ERROR_SUCCESS) << reg::LastErrorText().toStdString();
  }
  EXPECT_EQ(replaces, 1);
  EXPECT_EQ(Get("A"), "old");
  EXPECT_EQ(Get("V15"), "x");
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleLock,
                         ::testing::Values(LeftoverLock{"EmptyFileLeftBehind", false},
                                           LeftoverLock{"HolderKilled", true}),
                         [](const auto& info) { return std::string(info.param.what); });

struct FifoCase {
  const char* what;
  const char* suffix;  // appended to the settings file's name
  friend void PrintTo(const FifoCase& row, std::ostream* out) { *out << row.what; }
};

class FifoInStore : public StoreReliability, public ::testing::WithParamInterface<FifoCase> {};

// A FIFO in place of a file would block an ordinary open for ever; it is refused instead.
TEST_P(FifoInStore, IsRefusedWithoutHanging) {
  ASSERT_TRUE(Save("A", "1"));
  const QString path = m_store.MachineFile() + GetParam().suffix;
  QFile::remove(path);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const bool fifoIsTheStore = QString(GetParam().suffix).isEmpty();
  const int status = RunChild([fifoIsTheStore] {
    ::alarm(60);  // a hang ends the child, and the test fails
    const bool readOk = Get("A") == (fifoIsTheStore ? "<missing>" : "1");
    const bool saveRefused = !Save("A", "2");
    ::_exit(readOk && saveRefused ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FifoInStore,
                         ::testing::Values(FifoCase{"SettingsFile", ""},
                                           FifoCase{"LockFile", ".lock"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qm::settings
