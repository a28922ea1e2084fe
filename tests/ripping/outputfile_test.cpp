// OutputFile: a file appears under its name only when committed, whole.
#include "outputfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "discfixture.h"

namespace qm::ripping {
namespace {

// Gives each test its own temporary folder and plain helpers to read, write and list files in it.
// Put writes through an OutputFile's descriptor, while Write goes by name, as another program
// would.
class OutputFileTest : public ::testing::Test {
 protected:
  QString Path(const char* name = "TRACK1.WAV") const {
    return QString::fromStdString(dir.File(name));
  }
  QByteArray Text(const QString& path) const {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
  void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  static void Put(const OutputFile& file, const char* text) {
    // Needs an open descriptor, so it belongs between Create and Close or Commit. A short write
    // fails the check too.
    ASSERT_EQ(::write(file.Fd(), text, std::strlen(text)), ssize_t(std::strlen(text)));
  }
  QStringList Names() const {
    // Hidden files are listed so that a leftover temporary file with a leading dot is seen.
    // Folders are not listed.
    return QDir(QString::fromStdString(dir.path()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  test::TempDir dir;
};

TEST_F(OutputFileTest, WritesBesideTheFinalNameAndCommitReplacesTheOlderFile) {
  Write(Path(), "older");
  OutputFile file;
  FileError error;
  ASSERT_TRUE(file.Create(Path(), &error)) << error.description.toStdString();
  // A rename replaces a file in one step only within one file system, which the shared folder
  // ensures.
  EXPECT_EQ(QFileInfo(file.TempPath()).absolutePath(), QFileInfo(Path()).absolutePath());
  EXPECT_NE(file.TempPath(), Path());
  Put(file, "new data");
  EXPECT_EQ(Text(Path()), "older");  // untouched until the commit
  ASSERT_TRUE(file.Commit(&error)) << error.description.toStdString();
  EXPECT_EQ(Text(Path()), "new data");
  EXPECT_EQ(Names(), QStringList{"TRACK1.WAV"});
}

TEST_F(OutputFileTest, WithoutCommitTheTemporaryFileGoesAndTheOlderFileStays) {
  Write(Path(), "older");
  {
    // The inner scope destroys the OutputFile before the checks, so its destructor has to do the
    // cleaning up.
    OutputFile file;
    FileError error;
    ASSERT_TRUE(file.Create(Path(), &error));
    Put(file, "half a track");
  }
  EXPECT_EQ(Text(Path()), "older");
  EXPECT_EQ(Names(), QStringList{"TRACK1.WAV"});
}

TEST_F(OutputFileTest, AFileOpenedByNameIsCommittedAfterClose) {
  OutputFile file;
  FileError error;
  ASSERT_TRUE(file.Create(Path("TRACK2.WMA"), &error));
  ASSERT_TRUE(file.Close(&error));
  // Close gives up the descriptor but keeps the temporary file, which is then filled by name and
  // committed.
  EXPECT_EQ(file.Fd(), -1);
  Write(file.TempPath(), "written by name");
  ASSERT_TRUE(file.Commit(&error));
  EXPECT_EQ(Text(Path("TRACK2.WMA")), "written by name");
}

TEST_F(OutputFileTest, FailuresGiveTheSystemError) {
  OutputFile missingFolder;
  FileError error;
  EXPECT_FALSE(missingFolder.Create(Path("no/such/TRACK1.WAV"), &error));
  EXPECT_EQ(error.number, ENOENT);
  EXPECT_FALSE(error.description.isEmpty());

  // The final name is a folder: the rename fails and nothing is left behind.
  QDir().mkpath(Path("TRACK3.WAV") + "/inside");
  OutputFile ontoFolder;
  // Create succeeds because it only makes the temporary file; the folder is first met by the
  // rename in Commit.
  ASSERT_TRUE(ontoFolder.Create(Path("TRACK3.WAV"), &error));
  EXPECT_FALSE(ontoFolder.Commit(&error));
  EXPECT_EQ(error.number, EISDIR);
  // ontoFolder is still alive here, so the failed Commit itself must have removed the temporary
  // file. The folder TRACK3.WAV does not count, as Names lists files only.
  EXPECT_EQ(Names(), QStringList());

  OutputFile never;
  EXPECT_FALSE(never.Commit(&error));
}

TEST_F(OutputFileTest, TheNewFileGetsTheUsualModeForTheUmask) {
  // The umask belongs to the whole process, so it is put back before any assertion can leave the
  // test. 0666 without the bits of 022 gives the expected 0644; a file left at mkstemp's 0600
  // would fail.
  const mode_t old = ::umask(022);
  OutputFile file;
  FileError error;
  const bool created = file.Create(Path(), &error);
  ::umask(old);
  ASSERT_TRUE(created);
  ASSERT_TRUE(file.Commit(&error));
  struct stat info {};
  ASSERT_EQ(::stat(Path().toUtf8().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace qm::ripping
