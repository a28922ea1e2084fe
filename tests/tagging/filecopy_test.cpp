// One file's bytes copied into another, in the kernel or, from a pipe, through the buffer; a side
// that fails is named.
#include "filecopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <string>
#include <thread>

#include "discfixture.h"

namespace qm::tagging {
namespace {

// Owns one descriptor and closes it at the end of the scope. Copying is deleted because two owners
// would close the same number twice; the -1 of a failed open is left alone.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Bytes that repeat nowhere in the copy: a misplaced block shows.
QByteArray Numbered(int size) {
  QByteArray bytes;
  bytes.reserve(size + 16);
  // Counts upwards with commas and cuts the overshoot: size 5 builds "0,1,2," and gives "0,1,2".
  for (int i = 0; bytes.size() < size; ++i) bytes += QByteArray::number(i) + ',';
  return bytes.left(size);
}

void WriteFile(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A file that cannot be opened reads as empty, so comparing it with expected content fails.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CopyFileContents, CopiesFromTheSourcesOffsetToItsEndAtTheCopysOffset) {
  qm::test::TempDir dir;
  const QByteArray source = Numbered(300001);
  WriteFile(dir.File("source"), source);
  WriteFile(dir.File("copy"), "head:");
  const Fd from(::open(dir.File("source").c_str(), O_RDONLY | O_CLOEXEC));
  // Opened without O_TRUNC, so the five bytes of "head:" stay in front of what is copied.
  const Fd to(::open(dir.File("copy").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_EQ(::lseek(from.fd, 1000, SEEK_SET), 1000);
  ASSERT_EQ(::lseek(to.fd, 5, SEEK_SET), 5);
  const FileCopy copy = CopyFileContents(from.fd, to.fd);
  ASSERT_TRUE(copy.ok) << copy.why.toStdString();
  // Five bytes of head and 299001 of source, the 300001 less the 1000 skipped.
  EXPECT_EQ(ReadFile(dir.File("copy")), "head:" + source.mid(1000));
}

// A pipe is no file the kernel copies between: the buffer takes it all.
TEST(CopyFileContents, APipeIsCopiedThroughTheBuffer) {
  qm::test::TempDir dir;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // The write end gets no Fd: the writer thread closes it, and a second close could hit a
  // descriptor reused meanwhile.
  const Fd readEnd(ends[0]);
  const QByteArray source = Numbered(200000);  // more than a pipe holds
  // Writing needs its own thread, because a full pipe blocks the writer until the copy drains it.
  // Closing the write end is what gives the copy its end of file; left open, the read would wait
  // for more.
  std::thread writer([&source, writeEnd = ends[1]] {
    for (qsizetype at = 0; at < source.size();) {
      // A write to a pipe may take part of the bytes, so the loop goes on from where it stopped.
      const ssize_t n = ::write(writeEnd, source.constData() + at, size_t(source.size() - at));
      if (n <= 0) break;
      at += n;
    }
    ::close(writeEnd);
  });
  const Fd to(::open(dir.File("copy").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  const FileCopy copy = CopyFileContents(readEnd.fd, to.fd);
  // Joined before the assertions: a failed ASSERT returns, and destroying a thread still joinable
  // ends the process.
  writer.join();
  ASSERT_TRUE(copy.ok) << copy.why.toStdString();
  EXPECT_EQ(ReadFile(dir.File("copy")), source);
}

TEST(CopyFileContents, NamesTheSideThatFailed) {
  qm::test::TempDir dir;
  WriteFile(dir.File("source"), Numbered(5000));
  WriteFile(dir.File("copy"), "");
  // Each case opens one side in the wrong mode, so the descriptor is valid but its read or write
  // is refused.
  const struct {
    const char* name;
    int fromFlags;
    int toFlags;
    bool reading;
  } cases[] = {{"source not open for reading", O_WRONLY, O_WRONLY, true},
               {"copy not open for writing", O_RDONLY, O_RDONLY, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Fd from(::open(dir.File("source").c_str(), c.fromFlags | O_CLOEXEC));
    const Fd to(::open(dir.File("copy").c_str(), c.toFlags | O_CLOEXEC));
    const FileCopy copy = CopyFileContents(from.fd, to.fd);
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(copy.reading, c.reading);
    EXPECT_FALSE(copy.why.isEmpty());
  }
  // The first case had the source open for writing; its bytes must have survived.
  EXPECT_EQ(ReadFile(dir.File("source")), Numbered(5000));
}

}  // namespace
}  // namespace qm::tagging
