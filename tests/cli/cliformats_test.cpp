// quillmere-rip's lossless and tagged output on generated disc images: FLAC and Opus files, tags
// from CD-TEXT, file names from a template, and the options' refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include "clitest.h"
#include "discfixture.h"
#include "mbserver.h"
#include "mediaprobe.h"

namespace {

using qm::test::AudioDisc;
using qm::test::FixtureDisc;
using qm::test::ProbeMedia;

// Runs the rip command on generated two-track discs and judges it by exit status, file names,
// decoded samples and probed tags. A test writes an image with Image(), rips it with Rip() into
// m_out, then compares Files() and the tags of single files with what the disc, the lookup or the
// template should give. Changes to m_env must come before Rip(), because the child process gets
// the environment when it starts. Tests that rip more than once into m_out clear it where an
// earlier file could be mistaken for a new one.
struct ToolResult {
  // Stays -1 when the program cannot start, times out or crashes, so a check for 0 fails in those
  // cases too.
  int status = -1;
  // Raw bytes, because decoded audio passes through here and a text conversion would alter it.
  QByteArray out;
  QString err;
};

// An empty env leaves the child with the test's own environment. A bare program name such as
// "flac" is found through PATH.
ToolResult RunTool(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = {}) {
  QProcess p;
  if (!env.isEmpty()) p.setProcessEnvironment(env);
  p.start(program, args);
  ToolResult r;
  // A timeout or crash returns the untouched result, so its output is empty as well. On a timeout,
  // the QProcess destructor kills the child.
  if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.status = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

class CliFormatsTest : public qm::test::CliTest {
 protected:
  using CliTest::Image;
  // A disc of two tracks with UTF-8 CD-TEXT, or none.
  QString Image(bool withText) {
    // Replaces the whole disc, so texts set by an earlier Image(true) do not leak into a later
    // Image(false) in the same test.
    m_disc = AudioDisc({1.5, 2.0});
    if (withText) {
      m_disc.title = "Études & Nocturnes";
      m_disc.performer = "Zoë Quartet";
      // Track 1 has no performer, so its artist has to come from the disc. Its "=" tests tag
      // formats that store NAME=value, where only the first "=" separates.
      m_disc.tracks[0].title = "Ça = ça";
      // The slash must survive in the title tag but cannot stay in a file name.
      m_disc.tracks[1].title = "Ωmega/Alpha";
      m_disc.tracks[1].performer = "Guest";
    }
    // The two variants have different base names, so both can lie in the same temporary folder.
    return QString::fromStdString(
        qm::test::WriteFixture(m_dir.path(), withText ? "text" : "plain", m_disc).cuePath);
  }
  qm::test::RunResult Rip(const QStringList& args) { return Exec(QStringList{"rip"} + args); }
  // The ripped audio files, without the rip log and cue sheet.
  QStringList Files() const {
    QStringList files;
    // Descends into folders made by a name template. A missing m_out gives an empty list, and
    // hidden files are not listed.
    QDirIterator it(m_out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = QDir(m_out).relativeFilePath(it.next());
      // Compares the path relative to m_out, so a log or cue sheet is skipped only at the top
      // level; one inside an album folder would count as a file.
      if (!file.startsWith(QLatin1String("Quillmere rip."))) files << file;
    }
    // Directory order is not defined, so sorting is what makes comparison with a fixed list
    // possible.
    files.sort();
    return files;
  }
};

TEST_F(CliFormatsTest, FlacIsLosslessAndTagged) {
  const qm::test::RunResult r =
      Rip({"-d", Image(true), "-f", "flac", "--flac-level", "8", "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Files(), QStringList({"TRACK1.flac", "TRACK2.flac"}));
  for (int n = 1; n <= 2; ++n) {
    const QString file = Out(QStringLiteral("TRACK%1.flac").arg(n));
    // The -t option decodes the file without writing it and reports damage through the exit
    // status.
    EXPECT_EQ(RunTool("flac", {"-t", "-s", file}).status, 0);
    // Raw output has no WAV header, so the bytes are samples alone and can be compared one to one
    // with the expected PCM.
    const ToolResult decoded = RunTool(
        "flac", {"-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed", file});
    const std::vector<uint8_t> pcm = qm::test::ExpectedTrackPcm(m_disc, size_t(n - 1));
    // Must stop the test on a mismatch: std::equal below reads pcm.size() bytes from the decoded
    // data and would run past the end of a shorter result.
    ASSERT_EQ(size_t(decoded.out.size()), pcm.size()) << n;
    EXPECT_TRUE(
        std::equal(pcm.begin(), pcm.end(), reinterpret_cast<const uint8_t*>(decoded.out.data())));
  }
  // Track 2 names its own performer, so artist and album_artist differ here, while track 1 below
  // takes the disc's performer as its artist.
  auto tags = ProbeMedia(Out("TRACK2.flac")).tags;
  EXPECT_EQ(tags["title"], QStringLiteral("Ωmega/Alpha"));
  EXPECT_EQ(tags["artist"], QStringLiteral("Guest"));
  EXPECT_EQ(tags["album"], QStringLiteral("Études & Nocturnes"));
  EXPECT_EQ(tags["album_artist"], QStringLiteral("Zoë Quartet"));
  EXPECT_EQ(tags["track"], "2");
  tags = ProbeMedia(Out("TRACK1.flac")).tags;
  EXPECT_EQ(tags["title"], QStringLiteral("Ça = ça"));
  EXPECT_EQ(tags["artist"], QStringLiteral("Zoë Quartet"));
}

// What the lookup finds names and tags the files; the disc's own CD-TEXT still wins.
TEST_F(CliFormatsTest, LookedUpValuesNameAndTagTheFiles) {
  qm::test::MbServer mb;
  // The order matters: without --release the first entry is used, and "--release 2" picks the
  // second.
  mb.releases = {
      qm::test::QuaysRelease("Harbour Lights", "GB", {"Pier", "Lantern"}),
      qm::test::QuaysRelease("Harbour Lights (US)", "US", {"Pier (US)", "Lantern (US)"})};
  // Replaces the closed port set in SetUp. Both services point to the one local server, so its
  // request count covers both.
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", mb.server.BaseUrl());
  m_env.insert("QUILLMERE_GNUDB_URL", mb.server.BaseUrl());
  m_env.insert("XDG_CACHE_HOME", QString::fromStdString(m_dir.File("cache")));
  const QString plain = Image(false);
  // Gives only the album and track 1 a text. The artist and track 2's title are left for the
  // lookup to fill, which shows that the two sources are merged field by field.
  FixtureDisc pressed = AudioDisc({1.5, 2.0});
  pressed.title = "Pressed Album";
  pressed.tracks[0].title = "Pressed One";
  const QString partial =
      QString::fromStdString(qm::test::WriteFixture(m_dir.path(), "partial", pressed).cuePath);
  struct Case {
    const char* name;
    QString image;
    QStringList extra;
    QStringList files;
    const char* title1;  // nullptr: no title tag
    const char* title2;
    const char* album;
  };
  const Case cases[] = {
      {"first release",
       plain,
       {},
       {"The Quays/Harbour Lights/01 - Pier.flac", "The Quays/Harbour Lights/02 - Lantern.flac"},
       "Pier",
       "Lantern",
       "Harbour Lights"},
      {"--release 2",
       plain,
       {"--release", "2"},
       {"The Quays/Harbour Lights (US)/01 - Pier (US).flac",
        "The Quays/Harbour Lights (US)/02 - Lantern (US).flac"},
       "Pier (US)",
       "Lantern (US)",
       "Harbour Lights (US)"},
      {"-j 2",
       plain,
       {"-j", "2"},
       {"The Quays/Harbour Lights/01 - Pier.flac", "The Quays/Harbour Lights/02 - Lantern.flac"},
       "Pier",
       "Lantern",
       "Harbour Lights"},
      {"cd-text wins",
       partial,
       {},
       {"The Quays/Pressed Album/01 - Pressed One.flac",
        "The Quays/Pressed Album/02 - Lantern.flac"},
       "Pressed One",
       "Lantern",
       "Pressed Album"},
      {"--no-lookup",
       plain,
       {"--no-lookup"},
       {"Unknown Artist/Unknown Album/01 - Track 01.flac",
        "Unknown Artist/Unknown Album/02 - Track 02.flac"},
       nullptr,
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files() would otherwise also list what the previous case ripped.
    QDir(m_out).removeRecursively();
    // The server is shared by all cases, so only the difference from this count tells what the
    // current rip sent.
    const int before = mb.server.RequestCount();
    const qm::test::RunResult r =
        Rip(QStringList{"-d", c.image, "-f", "flac", "-o", m_out, "--name",
                        "{albumartist}/{album}/{nn} - {title}"} +
            c.extra);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Stops here on a mismatch, since the next line probes exactly these two files.
    ASSERT_EQ(Files(), c.files);
    auto first = ProbeMedia(Out(c.files[0])).tags, second = ProbeMedia(Out(c.files[1])).tags;
    // The case without a lookup: names fall back to "Unknown Artist", "Unknown Album" and "Track
    // 02", but these placeholders must not be written as tags.
    if (!c.title1) {
      EXPECT_EQ(mb.server.RequestCount(), before) << "nothing is sent";
      EXPECT_EQ(second.count("title"), 0u);
      EXPECT_EQ(second.count("artist"), 0u);
      continue;
    }
    EXPECT_EQ(first["title"], QString::fromUtf8(c.title1));
    EXPECT_EQ(second["title"], QString::fromUtf8(c.title2));
    EXPECT_EQ(second["album"], QString::fromUtf8(c.album));
    EXPECT_EQ(second["artist"], "The Quays");
    EXPECT_EQ(second["date"], "2004-06-01");  // the release's full date
  }
}

struct TaggedCase {
  const char* name;
  QStringList args;
  const char* file;
  // MP3 expects "2/2", the number and the total. The total counts the disc's tracks, as only track
  // 2 is ripped.
  const char* track;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const TaggedCase& c, std::ostream* os) {
  *os << c.name;
}

class CliTaggedFormats : public CliFormatsTest, public ::testing::WithParamInterface<TaggedCase> {};

// Rips track 2 three times under the same file name: with CD-TEXT, without it, and with CD-TEXT
// but --no-tags.
TEST_P(CliTaggedFormats, WithAndWithoutCdText) {
  const TaggedCase& c = GetParam();
  qm::test::RunResult r = Rip(QStringList{"-d", Image(true), "-t", "2", "-o", m_out} + c.args);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QString file = Out(QString::fromLatin1(c.file));
  // The tolerance leaves room for encoder padding, yet still tells track 2 (2.0 s) from track 1
  // (1.5 s).
  EXPECT_NEAR(ProbeMedia(file).duration, 2.0, 0.1);
  auto tags = ProbeMedia(file).tags;
  EXPECT_EQ(tags["title"], QStringLiteral("Ωmega/Alpha"));
  EXPECT_EQ(tags["album"], QStringLiteral("Études & Nocturnes"));
  EXPECT_EQ(tags["track"], QString::fromLatin1(c.track));

  // Without this, a file left from the first rip could be probed in place of the new one.
  QDir(m_out).removeRecursively();
  r = Rip(QStringList{"-d", Image(false), "-t", "2", "-o", m_out} + c.args);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  tags = ProbeMedia(file).tags;
  // The track number comes from the disc's layout, so it is tagged even when no text is known.
  EXPECT_EQ(tags["track"], QString::fromLatin1(c.track));
  for (const char* absent : {"title", "artist", "album", "album_artist"})
    EXPECT_FALSE(tags.contains(absent)) << absent;

  QDir(m_out).removeRecursively();
  r = Rip(QStringList{"-d", Image(true), "-t", "2", "-o", m_out, "--no-tags"} + c.args);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(ProbeMedia(file).tags.contains("album"));
}

// The case names become part of the test names, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliTaggedFormats,
    ::testing::Values(
        TaggedCase{"opus_96", {"-f", "opus", "-b", "96"}, "TRACK2.opus", "2"},
        TaggedCase{"mp3_cbr_128", {"-f", "mp3", "--cbr", "-b", "128"}, "TRACK2.mp3", "2/2"},
        TaggedCase{"ogg_vbr_192", {"-f", "ogg", "--vbr", "-b", "192"}, "TRACK2.ogg", "2"},
        TaggedCase{"flac_0", {"-f", "flac", "--flac-level", "0"}, "TRACK2.flac", "2"}),
    [](const ::testing::TestParamInfo<TaggedCase>& info) { return std::string(info.param.name); });

// FFmpeg is loaded only for WMA. Where it cannot be loaded, WMA tracks fail with the reason the
// window gives, asking for a rate is a usage error, and every other format still rips.
TEST_F(CliFormatsTest, WithoutFfmpegOnlyWmaIsRefused) {
  const QString cue = Image(false);
  // The loader searches this folder before the system's own. Only the child is affected, as the
  // variable is set in m_env.
  m_env.insert("LD_LIBRARY_PATH", QStringLiteral(QUILLMERE_HOLLOW_FFMPEG_DIR));
  // Status 1 means the rip ran and its tracks failed; asking for a rate below gives 2, a refusal
  // of the options themselves.
  const qm::test::RunResult wma = Rip({"-d", cue, "-o", m_out, "-f", "wma"});
  EXPECT_EQ(wma.status, 1) << wma.err.toStdString();
  EXPECT_TRUE(wma.err.contains("WMA is not available")) << wma.err.toStdString();
  EXPECT_TRUE(wma.err.contains("No WMA bitrate is available")) << wma.err.toStdString();
  EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();

  const qm::test::RunResult rate = Rip({"-d", cue, "-o", m_out, "-f", "wma", "-b", "128"});
  EXPECT_EQ(rate.status, 2) << rate.err.toStdString();
  EXPECT_TRUE(rate.err.contains("not available on this system")) << rate.err.toStdString();

  const qm::test::RunResult wav = Rip({"-d", cue, "-o", m_out, "-f", "wav"});
  EXPECT_EQ(wav.status, 0) << wav.err.toStdString();
  // The exact list also shows that the two WMA attempts before it left no audio files in the
  // shared folder.
  EXPECT_EQ(Files(), (QStringList{"TRACK1.WAV", "TRACK2.WAV"}));
}

// Slashes in the template make folders, while a slash inside a value becomes "_": "Ωmega/Alpha"
// ends up as "02 - Ωmega_Alpha.WAV".
TEST_F(CliFormatsTest, NamesFromATemplateWithSubFolders) {
  const qm::test::RunResult r = Rip({"-d", Image(true), "-f", "wav", "-o", m_out, "--name",
                                     "{albumartist}/{album}/{nn} - {title}"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Files(), QStringList({"Zoë Quartet/Études & Nocturnes/01 - Ça = ça.WAV",
                                  "Zoë Quartet/Études & Nocturnes/02 - Ωmega_Alpha.WAV"}));
}

TEST_F(CliFormatsTest, DuplicateNamesNeverOverwrite) {
  const qm::test::RunResult r =
      Rip({"-d", Image(false), "-f", "opus", "-o", m_out, "--name", "{album}"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Both tracks expand to "Unknown Album", so one gets " (2)". That name sorts first because a
  // space comes before a dot.
  EXPECT_EQ(Files(), QStringList({"Unknown Album (2).opus", "Unknown Album.opus"}));
}

// Disc texts that would scatter an album over a folder per track, or turn a name's text around.
struct FolderCase {
  const char* name;
  const char* album;
  const char* artist;
  QStringList files;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class CliFolderNames : public CliFormatsTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(CliFolderNames, KeepTheAlbumTogether) {
  FixtureDisc disc = AudioDisc({0.5, 0.5});
  disc.title = GetParam().album;
  disc.performer = GetParam().artist;
  // Uses the base class's Image() to write a disc with any texts, which the bool overload cannot
  // do.
  const qm::test::RunResult r = Rip({"-d", CliTest::Image("odd", disc), "-f", "wav", "-o", m_out,
                                     "--name", "{albumartist}/{album}/{nn}"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Files(), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Texts, CliFolderNames,
                         ::testing::Values(FolderCase{"Dots",
                                                      "...",
                                                      ". .",
                                                      {"Unknown Artist/Unknown Album/01.WAV",
                                                       "Unknown Artist/Unknown Album/02.WAV"}},
                                           FolderCase{"BidiControls",
                                                      "Album\u202E3pm.exe",
                                                      "\u2067Artist\u2069\u200F",
                                                      {"_Artist__/Album_3pm.exe/01.WAV",
                                                       "_Artist__/Album_3pm.exe/02.WAV"}}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                           return std::string(info.param.name);
                         });

struct RefusalCase {
  const char* name;
  QStringList args;
  // A part of the error output that must appear, so that a refusal for some other reason does not
  // pass.
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class CliFormatRefusals : public CliFormatsTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CliFormatRefusals, AreUsageErrors) {
  const RefusalCase& c = GetParam();
  const qm::test::RunResult r = Rip(QStringList{"-d", Image(false), "-o", m_out} + c.args);
  EXPECT_EQ(r.status, 2) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
  // Holds when the output folder was never made, and also when it exists without audio files.
  EXPECT_FALSE(QDir(m_out).exists() && !Files().isEmpty());
}

// The first two values lie just outside accepted ones used above: level 8 and 96 kbit/s pass
// there, 9 and 100 are refused here.
INSTANTIATE_TEST_SUITE_P(
    Options, CliFormatRefusals,
    ::testing::Values(RefusalCase{"flac_level_9", {"-f", "flac", "--flac-level", "9"}, "9"},
                      RefusalCase{"opus_100", {"-f", "opus", "-b", "100"}, "Opus bitrates"},
                      RefusalCase{"flac_bitrate", {"-f", "flac", "-b", "128"}, "-b applies"},
                      RefusalCase{
                          "unknown_field", {"-f", "wav", "--name", "{composer}"}, "{composer}"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
