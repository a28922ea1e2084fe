// Splitting encoder command texts, finding encoder programs, and the WAVE header they get.
#include "encode_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "discfixture.h"
#include "encode_process.h"

namespace {

using qm::engine::FindProgram;
using qm::engine::OwnFolder;
using qm::engine::SplitCommandLine;
using Args = std::vector<std::string>;

struct SplitCase {
  std::string text;
  Args args;
};

TEST(SplitCommandLine, FollowsTheBlankAndQuoteRules) {
  // Double quotes only switch blank-splitting off and on, and they join with the text around them:
  // pre"fix and"post is one argument. An empty pair still makes an argument, while a run of blanks
  // makes none, and the end of the text closes an open quote. Single quotes and shell characters
  // are plain text.
  const std::vector<SplitCase> cases = {
      {"lame.exe -b 128 - \"/home/u/Ripped Audio/TRACK1.mp3\"",
       {"lame.exe", "-b", "128", "-", "/home/u/Ripped Audio/TRACK1.mp3"}},
      {"lame.exe --abr 160 - \"/m/T 2.mp3\"", {"lame.exe", "--abr", "160", "-", "/m/T 2.mp3"}},
      // The two blanks between the dash and -o make no empty argument.
      {"oggenc.exe --managed -b 128 -  -o \"/m/a b.ogg\"",
       {"oggenc.exe", "--managed", "-b", "128", "-", "-o", "/m/a b.ogg"}},
      {"oggenc.exe -b 96 -  -o \"/m/x.ogg\"", {"oggenc.exe", "-b", "96", "-", "-o", "/m/x.ogg"}},
      {"  leading\tand trailing  ", {"leading", "and", "trailing"}},
      {"a \"\" b", {"a", "", "b"}},
      {"pre\"fix and\"post", {"prefix andpost"}},
      {"\"unterminated quote", {"unterminated quote"}},
      {"x $(rm -rf ~); `id` | cat > y 'z w'",
       {"x", "$(rm", "-rf", "~);", "`id`", "|", "cat", ">", "y", "'z", "w'"}},
      {"", {}},
      {"   ", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

std::string WriteScript(const std::string& path) {
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before its mode is changed.
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// PATH is changed for one test and put back afterwards.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path) {
    const char* old = std::getenv("PATH");
    m_had = old != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    if (m_had) m_old = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  // Runs on every way out of the test, including an ASSERT that returns early, so later tests see
  // the old PATH.
  ~PathOverride() {
    if (m_had)
      ::setenv("PATH", m_old.c_str(), 1);
    else
      ::unsetenv("PATH");
  }

 private:
  // Tells an unset PATH from an empty one; an unset one is removed again rather than set to "".
  bool m_had = false;
  std::string m_old;
};

TEST(FindProgram, SearchesPathAndDropsTheWindowsSuffix) {
  qm::test::TempDir dir;
  const std::string tool = WriteScript(dir.File("qmtool"));
  const std::string dotExe = WriteScript(dir.File("realname.exe"));
  std::ofstream(dir.File("notexec")) << "data";
  ::mkdir(dir.File("folder").c_str(), 0755);
  // The first folder does not exist, so each hit below also shows that the search goes on past a
  // bad entry.
  PathOverride path("/nonexistent-folder:" + dir.path());
  EXPECT_EQ(FindProgram("qmtool"), tool);
  EXPECT_EQ(FindProgram("qmtool.exe"), tool);
  EXPECT_EQ(FindProgram("QMTOOL.EXE"), "");  // names are case-sensitive; only the suffix is not
  EXPECT_EQ(FindProgram("qmtool.EXE"), tool);
  EXPECT_EQ(FindProgram("realname.exe"), dotExe);  // an existing .exe program is taken as it is
  EXPECT_EQ(FindProgram("notexec"), "");
  // A folder with mode 0755 has its execute bits set, so that bit alone must not make it a
  // program.
  EXPECT_EQ(FindProgram("folder"), "");
  EXPECT_EQ(FindProgram("quillmere-no-such-program"), "");
  EXPECT_EQ(FindProgram(""), "");
  EXPECT_EQ(FindProgram(tool), tool);  // a name with a folder is used as it is
  EXPECT_EQ(FindProgram(dir.File("missing")), "");
}

TEST(FindProgram, PrefersTheProgramsOwnFolderToPath) {
  const std::string own = OwnFolder();
  ASSERT_FALSE(own.empty());
  char self[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // The slash is part of the comparison, so that a folder /a/b would not match a program in /a/bc.
  EXPECT_EQ(own + "/", std::string(self, n).substr(0, own.size() + 1));

  qm::test::TempDir dir;
  // The program's own folder is shared between runs, so the process id keeps tests running at the
  // same time from touching each other's file.
  const std::string name = "qm-own-folder-test-" + std::to_string(::getpid());
  WriteScript(dir.File(name));
  const std::string mine = WriteScript(own + "/" + name);
  PathOverride path(dir.path());
  // Both folders hold the name now, and the copy beside the test program must win over the one in
  // PATH.
  EXPECT_EQ(FindProgram(name), mine);
  EXPECT_EQ(FindProgram(name + ".exe"), mine);
  ::unlink(mine.c_str());
  // With the nearer copy deleted, the same name is found through PATH, so the earlier result was
  // not remembered.
  EXPECT_EQ(FindProgram(name), dir.File(name));
}

TEST(WaveHeader, DescribesTheChannelsFormatWithOpenLengths) {
  BASS_CHANNELINFO format{44100, 2, BASS_STREAM_DECODE, BASS_CTYPE_STREAM_CD};
  const auto header = qm::engine::WaveHeader(format);
  // Both length fields are 0xFFFFFFFF because the header goes out before the amount of data is
  // known. Numbers are little-endian: 44100 is 0xAC44, stored as 44 AC, and 44100 * 2 channels * 2
  // bytes = 176400 is 0x2B110, stored as 10 B1 02 00.
  const uint8_t
      expected[44] = {'R',  'I',  'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W',  'A',  'V',  'E',
                      'f',  'm',  't', ' ', 16,   0,    0,    0,    1,    0,    2,    0,
                      0x44, 0xAC, 0,   0,   0x10, 0xB1, 0x02, 0,  // 44100, 176400
                      4,    0,    16,  0,   'd',  'a',  't',  'a',  0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), expected));

  // With one channel of one byte per sample, the bytes per second equal the rate and a block is 1
  // byte. 22050 fits into 16 bits, so the two low bytes of each field are enough to compare.
  format = {22050, 1, BASS_SAMPLE_8BITS, 0};
  const auto mono = qm::engine::WaveHeader(format);
  EXPECT_EQ(mono[22], 1);                        // channels
  EXPECT_EQ(mono[24] | (mono[25] << 8), 22050);  // rate
  EXPECT_EQ(mono[28] | (mono[29] << 8), 22050);  // bytes per second
  EXPECT_EQ(mono[32], 1);                        // block align
  EXPECT_EQ(mono[34], 8);                        // bits
}

}  // namespace
