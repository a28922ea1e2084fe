// The real quillmere-rip executable on generated disc images.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "answers.h"
#include "clitest.h"
#include "cregister.h"
#include "discfixture.h"
#include "mbserver.h"
#include "nrgfixture.h"
#include "riptool.h"
#include "settingvalues.h"
#include "waiting.h"

namespace {

using qm::test::AudioDisc;
using qm::test::CliTest;
using qm::test::FixtureDisc;
using qm::test::ProbeMedia;
using qm::test::RunResult;

// The checks look for the two images among the listed rows instead of comparing the whole output,
// so rows for other drives do not fail the test.
TEST_F(CliTest, DrivesListsEveryImageOnItsOwnLine) {
  const QString a = Image("a", AudioDisc({1})), b = Image("b", AudioDisc({1, 1}));
  // Colon-separated like PATH. The order given here is the order checked at the end.
  m_env.insert("QUILLMERE_DISC_IMAGES", a + ':' + b);
  const RunResult r = Exec({"drives"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QStringList names;
  // The output ends in a newline, so without SkipEmptyParts the last piece would be an empty line
  // and fail the three-field check.
  for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    // A fatal check, because the lines below index into fields. The row is number, name and one
    // more column, separated by tabs.
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    bool number = false;
    fields[0].toInt(&number);
    EXPECT_TRUE(number) << line.toStdString();
    names << fields[1];
  }
  EXPECT_TRUE(names.contains(a));
  EXPECT_TRUE(names.contains(b));
  // The second image must directly follow the first. Two missing names would give -1 + 1 = 0
  // against -1, so this cannot pass by accident.
  EXPECT_EQ(names.indexOf(a) + 1, names.indexOf(b));
}

TEST_F(CliTest, InfoWithoutCdTextShowsUnknownArtistAndDurations) {
  // The lengths are picked for the rounding: 1.87 s must show as 00:02, so seconds are rounded and
  // not cut off, and 65 s must carry into the minutes as 01:05.
  const QString cue = Image("plain", AudioDisc({1.87, 65.0}));
  const RunResult r = Exec({"info", "-d", cue});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The whole output is compared, so tabs, line order and the final newline are part of the
  // contract.
  EXPECT_EQ(r.out, QStringLiteral("Artist: Unknown Artist\nAlbum: Unknown Album\n"
                                  "Track 01\tAudio\t00:02\nTrack 02\tAudio\t01:05\n"));
}

// Only the second track gets texts of its own. That lets one disc show both a track with a title
// and one whose title key has to be absent. The non-ASCII letters check that UTF-8 survives in
// plain text and in JSON.
TEST_F(CliTest, InfoJsonCarriesCdTextAndTrackFacts) {
  FixtureDisc disc = AudioDisc({1.0, 2.0});
  disc.title = "Ålbum";
  disc.performer = "Ártist";
  disc.tracks[1].title = "Second";
  disc.tracks[1].performer = "Guest";
  const QString cue = Image("text", disc);
  const RunResult plain = Exec({"info", "-d", cue});
  EXPECT_TRUE(plain.out.startsWith(QStringLiteral("Artist: Ártist\nAlbum: Ålbum\n")));
  const RunResult r = Exec({"info", "-d", cue, "--json"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(root["artist"].toString(), QStringLiteral("Ártist"));
  EXPECT_EQ(root["album"].toString(), QStringLiteral("Ålbum"));
  const QJsonArray tracks = root["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 2);
  const QJsonObject second = tracks[1].toObject();
  // number counts from 1 as printed on a disc, index from 0, so the second track is number 2 and
  // index 1.
  EXPECT_EQ(second["number"].toInt(), 2);
  EXPECT_EQ(second["index"].toInt(), 1);
  // Compared as doubles because that is how JSON numbers are read. The argument 1 is the
  // zero-based index of the second track.
  EXPECT_EQ(second["bytes"].toDouble(), double(qm::test::ExpectedTrackPcm(disc, 1).size()));
  // The tolerance is below one sector (1/75 s, about 0.013 s), so a length that is off by a whole
  // sector fails.
  EXPECT_NEAR(second["seconds"].toDouble(), 2.0, 0.01);
  EXPECT_EQ(second["title"].toString(), QStringLiteral("Second"));
  EXPECT_EQ(second["performer"].toString(), QStringLiteral("Guest"));
  // A track without a title has no title key at all; an empty string would fail here.
  EXPECT_FALSE(tracks[0].toObject().contains("title"));
}

TEST_F(CliTest, RipWavIsByteIdenticalAndTheRangeIsHonoured) {
  const QString cue = Image("wav", AudioDisc({0.5, 0.6, 0.7, 0.4}));
  // A list and a range in one argument: "1,3-4" selects tracks 1, 3 and 4, which is the count of 3
  // in the summary line, and leaves out track 2.
  const RunResult r = Exec({"rip", "-d", cue, "-f", "wav", "-t", "1,3-4", "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Only the end is compared, so progress output before the summary is free to change.
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("3 Tracks have been Ripped to ") + m_out + '\n'));
  // File names count tracks from 1 and ExpectedTrackPcm counts from 0, hence n - 1. The images
  // differ in length per track, so a file holding the wrong track would not match.
  for (int n : {1, 3, 4})
    EXPECT_TRUE(WaveData(Out(QStringLiteral("TRACK%1.WAV").arg(n))) ==
                qm::test::ExpectedTrackPcm(m_disc, n - 1));
  EXPECT_FALSE(QFileInfo::exists(Out("TRACK2.WAV")));
}

// The ripper is a Qt Core program: it loads no widget, Quick or QML library.
TEST(CliLinks, NoWidgetsQuickOrQml) {
  // ldd also lists the libraries that other libraries pull in, so an indirect dependency is caught
  // as well as a direct one.
  QProcess ldd;
  ldd.start("ldd", {qm::test::RipToolPath()});
  ASSERT_TRUE(ldd.waitForFinished(60000));
  const QString libs = QString::fromUtf8(ldd.readAllStandardOutput());
  // Shows that ldd really resolved the program. With empty output the checks for absent libraries
  // below would pass without having tested anything.
  ASSERT_TRUE(libs.contains("libQt6Core")) << libs.toStdString();
  for (const char* lib : {"libQt6Widgets", "libQt6Quick", "libQt6Qml"})
    EXPECT_FALSE(libs.contains(QLatin1String(lib))) << lib << "\n" << libs.toStdString();
}

// Ripping opens no sound output: a PCM that does not exist changes nothing.
struct NoSoundCase {
  // The format goes to -f and the extension is how the resulting file name ends. They are separate
  // because the case differs: "wav" gives TRACK1.WAV, "mp3" gives TRACK1.mp3.
  const char* name;
  const char* format;
  const char* extension;
};

class CliWithoutSound : public CliTest, public ::testing::WithParamInterface<NoSoundCase> {};

TEST_P(CliWithoutSound, RipsEveryTrack) {
  const QString cue = Image("nosound", AudioDisc({0.4, 0.3}));
  // Names an output that does not exist. If ripping opened the sound output, this is where the run
  // would fail.
  m_env.insert("QUILLMERE_AUDIO_OUTPUT", "nosuch");
  const RunResult r = Exec({"rip", "-d", cue, "-f", GetParam().format, "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  for (int n : {1, 2}) {
    const QString file = Out(QStringLiteral("TRACK%1.%2").arg(n).arg(GetParam().extension));
    // QFileInfo reports size 0 for a file that does not exist, so this covers a missing file and
    // an empty one.
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    // Only the WAV can be compared byte for byte. MP3 is lossy, so for it a file with content has
    // to do.
    if (QLatin1String(GetParam().format) == QLatin1String("wav")) {
      EXPECT_TRUE(WaveData(file) == qm::test::ExpectedTrackPcm(m_disc, n - 1));
    }
  }
}

// The generator turns the row's name into the test's name, which gtest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, CliWithoutSound,
                         ::testing::Values(NoSoundCase{"wav", "wav", "WAV"},
                                           NoSoundCase{"mp3", "mp3", "mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row per encoder: the value for -f, the file expected for track 2, and options added after
// the common ones. The extra options differ so that variable bit rate, a plain bit rate and
// switched-off tags each go through a real encode.
struct FormatCase {
  const char* format;
  const char* file;
  QStringList extra;
};

class CliFormats : public CliTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CliFormats, RipsAReadableFileOfTheTracksLength) {
  // The two lengths lie further apart than the tolerance used below, so ripping track 1 (1.2 s) in
  // place of track 2 (1.6 s) would be noticed.
  const QString cue = Image("enc", AudioDisc({1.2, 1.6}));
  const RunResult r =
      Exec(QStringList{"rip", "-d", cue, "-t", "2", "-f", GetParam().format, "-o", m_out}
           << GetParam().extra);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Encoders work in whole frames and may pad the ends, so the duration is compared within 0.1 s
  // and not exactly.
  EXPECT_NEAR(ProbeMedia(Out(GetParam().file)).duration, 1.6, 0.1);
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("1 Tracks have been Ripped to ") + m_out + '\n'));
}

// "ipod" is a format name of its own that also ends up as an .mp3 file.
INSTANTIATE_TEST_SUITE_P(Formats, CliFormats,
                         ::testing::Values(FormatCase{"ipod", "TRACK2.mp3", {}},
                                           FormatCase{"mp3", "TRACK2.mp3", {"--vbr", "-b", "160"}},
                                           FormatCase{"ogg", "TRACK2.ogg", {"-b", "96"}},
                                           FormatCase{"wma", "TRACK2.WMA", {"--no-tags"}}));

TEST_F(CliTest, AMissingTrackIsAUsageErrorAndWritesNothing) {
  FixtureDisc disc = AudioDisc({0.5, 0.5});
  // Track 1 becomes a data track, which leaves track 2 as the only one that can be ripped.
  disc.tracks[0].data = true;
  const QString cue = Image("missing", disc);
  // Four ways to ask for something that cannot be ripped: a number beyond the disc, the data
  // track, a range whose start is valid but whose end is not, and text that is no number. The
  // range must be refused as a whole; ripping track 2 from it would create the folder.
  for (const char* tracks : {"9", "1", "2-3", "x"}) {
    const RunResult r = Exec({"rip", "-d", cue, "-f", "wav", "-t", tracks, "-o", m_out});
    EXPECT_EQ(r.status, 2) << tracks;
    // Not even the output folder may exist, so the track list has to be checked before anything is
    // created. This also keeps the rounds of the loop independent of each other.
    EXPECT_FALSE(QFileInfo::exists(m_out)) << tracks;
  }
  EXPECT_EQ(Exec({"rip", "--no-such-option"}).status, 2);
  EXPECT_EQ(Exec({"info", "-d", QString::fromStdString(m_dir.File("nothing.cue"))}).status, 2);
  // A bit rate makes no sense for WAV and is refused, not ignored.
  EXPECT_EQ(Exec({"rip", "-d", cue, "-f", "wav", "-b", "128", "-o", m_out}).status, 2);
}

// Usage errors: exit status 2, one short line naming the option, and nothing ripped anywhere.
struct UsageCase {
  // The args begin with the subcommand, and the test puts the image option right behind it. The
  // message is a piece of text that the first error line has to contain.
  const char* name;
  QStringList args;  // after "-d <image>"
  const char* message;
  friend void PrintTo(const UsageCase& row, std::ostream* out) { *out << row.name; }
};

class CliUsageErrors : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageErrors, ExitWithStatus2AndOneShortLine) {
  const QString cue = Image("usage", AudioDisc({0.5}));
  QStringList args = GetParam().args;
  // Position 1 is just after the subcommand: {"info", "--release", "0"} becomes info -d <image>
  // --release 0. The option must go in before its value, which takes position 2.
  args.insert(1, "-d");
  args.insert(2, cue);
  const RunResult r = Exec(args);
  EXPECT_EQ(r.status, 2);
  // Only the first line is held to the limit of 100 characters; more text may follow it.
  const QString firstLine = r.err.section('\n', 0, 0);
  EXPECT_TRUE(firstLine.contains(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
  EXPECT_LE(firstLine.size(), 100) << r.err.toStdString();
  // Searches the whole temporary folder and not just m_out, since a row such as the empty output
  // folder could put files somewhere else.
  QDirIterator it(QString::fromStdString(m_dir.path()), {"TRACK*"}, QDir::Files,
                  QDirIterator::Subdirectories);
  // gtest evaluates the streamed message only on failure, so it.next() is not called on an
  // exhausted iterator.
  EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

// Releases count from 1, which makes 0 an error for both subcommands. The disc has a single track,
// so track 9 does not exist.
INSTANTIATE_TEST_SUITE_P(
    Args, CliUsageErrors,
    ::testing::Values(UsageCase{"ReleaseZeroForInfo", {"info", "--release", "0"}, "--release"},
                      UsageCase{
                          "ReleaseZeroForRip", {"rip", "-f", "wav", "--release", "0"}, "--release"},
                      UsageCase{"NegativeRelease", {"info", "--release", "-3"}, "--release"},
                      UsageCase{"EmptyOutputFolder", {"rip", "-f", "wav", "-o", ""}, "--output"},
                      UsageCase{"UnknownTrack", {"rip", "-f", "wav", "-t", "9"}, "9"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help names the program as it is called, every format and where the names come from.
TEST_F(CliTest, HelpNamesTheProgramAndEveryFormat) {
  const RunResult top = Exec({"--help"});
  ASSERT_EQ(top.status, 0);
  EXPECT_TRUE(top.out.contains("Usage: quillmere-rip [OPTIONS] SUBCOMMAND"))
      << top.out.toStdString();
  EXPECT_TRUE(top.out.contains("WAV, WMA, MP3, OGG, FLAC or Opus")) << top.out.toStdString();
  const RunResult rip = Exec({"rip", "--help"});
  ASSERT_EQ(rip.status, 0);
  EXPECT_TRUE(rip.out.contains("Usage: quillmere-rip rip [OPTIONS]")) << rip.out.toStdString();
  EXPECT_FALSE(rip.out.contains("TRACKn files")) << rip.out.toStdString();
  EXPECT_TRUE(rip.out.contains("named by --name")) << rip.out.toStdString();
  // The usage line must show the plain program name, not the path the test started it with.
  for (const RunResult* r : {&top, &rip})
    EXPECT_FALSE(r->out.contains(qm::test::RipToolPath())) << r->out.toStdString();
}

TEST_F(CliTest, AMissingEncoderFailsWithItsName) {
  const QString cue = Image("noenc", AudioDisc({0.5}));
  // PATH is pointed at an empty folder, so no lame can be found even on a machine that has one
  // installed.
  QDir().mkpath(QString::fromStdString(m_dir.File("emptybin")));
  m_env.insert("PATH", QString::fromStdString(m_dir.File("emptybin")));
  const RunResult r = Exec({"rip", "-d", cue, "-f", "mp3", "-o", m_out});
  // Status 1 means the rip itself failed; status 2 is kept for bad usage or bad input. The summary
  // line is still printed, with a count of 0.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("\"lame\"")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Track 1 failed")) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("0 Tracks have been Ripped to ") + m_out + '\n'));
}

// The expected status follows the shell's convention of 128 plus the signal number: SIGINT is 2
// and gives 130, SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
struct StopSignalCase {
  const char* name;
  int signal;
  int status;
  friend void PrintTo(const StopSignalCase& row, std::ostream* out) { *out << row.name; }
};

class CliStopSignals : public CliTest, public ::testing::WithParamInterface<StopSignalCase> {};

// Ctrl-C, a kill and a closed terminal all stop the job the same way; one track at a time, the
// track being ripped is cut and no other starts.
TEST_P(CliStopSignals, LeaveAValidShorterWaveAndExitWithTheSignal) {
  // A drive that takes seconds per track (an image is read so fast that the first track could
  // end before the signal arrives), read in bursts so that the file grows as it is read.
  const QString cue = Image("long", AudioDisc({40, 40, 40}));
  m_env.insert("QUILLMERE_SIMULATED_DRIVE", cue + ";slow=10");
  QProcess p;
  Start(p, {"rip", "-d", qm::test::kSimulated, "-f", "wav", "-j", "1", "--read-mode", "burst", "-o",
            m_out});
  // Waits for the first track's file to hold audio (a file stopped before its first block holds
  // none and is not kept), then interrupts wherever the job is.
  ASSERT_TRUE(qm::test::WaitUntil([&] {
    // Part files start with a dot, so QDir leaves them out unless Hidden is asked for.
    const QFileInfoList parts =
        QDir(m_out).entryInfoList({QStringLiteral(".TRACK*.part-*")}, QDir::Files | QDir::Hidden);
    // A WAV header takes 44 bytes, so anything larger holds audio. The wait also ends when the
    // process does, otherwise a ripper that failed early would be noticed only at the timeout.
    return std::any_of(parts.begin(), parts.end(),
                       [](const QFileInfo& f) { return f.size() > 44; }) ||
           p.state() != QProcess::Running;
  }));
  // Tells the two reasons for the end of the wait apart. It also protects the kill below:
  // processId() is 0 for a process that has ended, and kill(0, ...) would signal the test's own
  // process group.
  ASSERT_EQ(p.state(), QProcess::Running);
  ::kill(pid_t(p.processId()), GetParam().signal);
  ASSERT_TRUE(p.waitForFinished(240000));
  // QProcess reports a process that died of a signal as CrashExit. NormalExit therefore shows that
  // the ripper caught the signal, finished its work and chose the exit status itself.
  ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), GetParam().status) << p.readAllStandardError().toStdString();
  int complete = 0, cut = 0;
  for (int n = 1; n <= 3; ++n) {
    const QString file = Out(QStringLiteral("TRACK%1.WAV").arg(n));
    // Tracks that had not started when the signal came leave no file, which is the expected
    // outcome for them.
    if (!QFileInfo::exists(file)) continue;
    const auto bytes = qm::test::ReadFileBytes(file.toStdString());
    ASSERT_GE(bytes.size(), 44u);
    // Bytes 40 to 43 hold the size of the audio data, lowest byte first. The top byte is cast
    // before its shift because 0x80 or more shifted by 24 does not fit a signed int.
    const uint32_t dataSize =
        bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
    // The header must match the shortened file, so it has to be rewritten when the track is cut: a
    // file of 1044 bytes must state 1000. A header still showing the planned length would make it
    // a damaged WAV.
    EXPECT_EQ(dataSize, bytes.size() - 44) << n;
    const auto pcm = qm::test::ExpectedTrackPcm(m_disc, n - 1);
    const auto data = WaveData(file);
    // A cut file has to be an exact beginning of the track, so the comparison runs over the data
    // that was written and not over the full track.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), pcm.begin())) << n;
    (data.size() == pcm.size() ? complete : cut)++;
  }
  // With -j 1 one track is in progress when the signal arrives, so exactly one file is short. More
  // would mean that another track was started after the stop.
  EXPECT_EQ(cut, 1);
  EXPECT_LT(complete, 3);
  // The summary counts finished tracks only; the cut one is left out even though its file is kept.
  EXPECT_TRUE(
      QString::fromUtf8(p.readAllStandardOutput())
          .endsWith(QStringLiteral("%1 Tracks have been Ripped to ").arg(complete) + m_out + '\n'));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignals,
                         ::testing::Values(StopSignalCase{"Interrupt", SIGINT, 130},
                                           StopSignalCase{"Terminate", SIGTERM, 143},
                                           StopSignalCase{"HangUp", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, DiscTextsReachTheTerminalWithoutControlCharacters) {
  FixtureDisc disc = AudioDisc({0.5});
  // The literal is split because a hex escape takes as many hex digits as follow: in "\x07Album"
  // the letters A and b would become part of the number.
  disc.title =
      "Clear\x1b[2J\x07"
      "Album";
  // U+202E turns the direction of the text after it, so a terminal would show the name reversed.
  // It is no control code in the ASCII sense and needs handling of its own.
  disc.performer = "Right\u202Etfel";
  const RunResult r = Exec({"info", "-d", Image("ctl", disc)});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Each unwanted character turns into one U+FFFD and the rest stays. The escape sequence loses
  // its ESC, so "[2J" is printed as ordinary text and no longer clears the screen.
  EXPECT_TRUE(
      r.out.startsWith(QStringLiteral("Artist: Right\uFFFDtfel\n"
                                      "Album: Clear\uFFFD[2J\uFFFDAlbum\n")))
      << r.out.toStdString();
  // JSON keeps the texts exactly, escaped.
  const RunResult json = Exec({"info", "-d", Image("ctl", disc), "--json"});
  // The reader of the JSON gets the original title back, control characters included, because
  // escaping already keeps them off the terminal.
  EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object()["album"].toString(),
            QString::fromStdString(disc.title));
}

TEST_F(CliTest, ADiscWithoutAudioIsAFailureNotAnEmptyRip) {
  FixtureDisc disc = AudioDisc({0.5});
  disc.tracks[0].data = true;
  const RunResult r = Exec({"rip", "-d", Image("data", disc), "-f", "wav", "-o", m_out});
  // The command line and the image are both valid, so this is a failed rip with status 1 and not a
  // usage error. The missing summary line keeps it apart from a rip that ended with 0 tracks.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("no audio track"))) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains(QStringLiteral("Tracks have been Ripped")));
}

// A full disk, as the file-size limit of the ripper's process: the write error is a failed
// track (never a signal), named, and no damaged file is left under the track's name.
struct FullDiskCase {
  const char* name;
  const char* format;
  friend void PrintTo(const FullDiskCase& row, std::ostream* out) { *out << row.name; }
};

class CliFullDisk : public CliTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(CliFullDisk, IsAFailedTrackWithoutADamagedFile) {
  const QString cue = Image("full", AudioDisc({2.0, 2.0}));
  // The function passed to Exec makes the limit apply to the ripper's process, so the test's own
  // files are not restricted.
  const RunResult r = Exec({"rip", "-d", cue, "-f", GetParam().format, "-o", m_out}, [] {
    // 3000 bytes are about 0.02 s of CD audio at 176400 bytes per second, far less than either 2 s
    // track needs. Going over the limit raises SIGXFSZ, which ends a process by default; the write
    // returns an error only when that signal is ignored or handled.
    const rlimit limit{3000, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Track 1 failed"))) << r.err.toStdString();
  // The second failure shows that the job goes on to the next track after the first one could not
  // be written.
  EXPECT_TRUE(r.err.contains(QStringLiteral("Track 2 failed"))) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith(QStringLiteral("0 Tracks have been Ripped to ") + m_out + '\n'))
      << r.out.toStdString();
  // The rip's small log and cue sheet fit under the limit; no audio or part file may be left.
  QStringList left = QDir(m_out).entryList(QDir::Files | QDir::Hidden);
  left.removeAll(QStringLiteral("Quillmere rip.log"));
  left.removeAll(QStringLiteral("Quillmere rip.cue"));
  // Comparing with an empty list, and not just testing for emptiness, makes gtest print the names
  // of the files left over.
  EXPECT_EQ(left, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Formats, CliFullDisk,
                         ::testing::Values(FullDiskCase{"Wav", "wav"}, FullDiskCase{"Wma", "wma"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, RippingIntoTheImagesOwnFolderLeavesItsFilesAlone) {
  FixtureDisc disc = AudioDisc({0.5, 0.4});
  // Each track of the image is a WAV file of its own, which is needed for the source files to
  // clash with the names the rip would write.
  disc.layout = qm::test::FixtureLayout::WavePerTrack;
  m_disc = disc;
  qm::test::FixtureImage image = qm::test::WriteFixture(m_dir.path(), "own", disc);
  qm::test::NameWaveFilesLikeTracks(image);
  std::vector<std::vector<uint8_t>> before;
  // Taken after the files got their track names, so that the paths read here are the ones compared
  // after the rip.
  for (const std::string& file : image.dataFiles) before.push_back(qm::test::ReadFileBytes(file));
  const RunResult r = Exec({"rip", "-d", QString::fromStdString(image.cuePath), "-f", "wav", "-o",
                            QString::fromStdString(m_dir.path())});
  EXPECT_EQ(r.status, 1);
  // Every source file must be unchanged and must also be named in the error output, so the user
  // learns which files stood in the way.
  for (size_t i = 0; i < image.dataFiles.size(); ++i) {
    EXPECT_TRUE(qm::test::ReadFileBytes(image.dataFiles[i]) == before[i]) << image.dataFiles[i];
    EXPECT_TRUE(r.err.contains(QString::fromStdString(image.dataFiles[i]))) << r.err.toStdString();
  }
}

TEST_F(CliTest, WithoutAHomeFolderItFailsClearly) {
  // Changing to another user id needs root, so the test is skipped for ordinary users.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without a home";
  // Without HOME the password database is the other usual source for a home folder. The user id
  // chosen below rules that out as well.
  m_env.remove("HOME");
  // A user the password database does not know (no home either).
  const RunResult r = Exec({"drives"}, [] {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. _exit ends the child at once without running the test program's exit handlers,
    // and 99 differs from the status 1 expected below.
    if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(99);
  });
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith(QStringLiteral("quillmere-rip: no home folder")))
      << r.err.toStdString();
}

// The copy of a TOC with its data file names resolved exists only while it is opened: a killed
// rip leaves none in the temporary folder.
TEST_F(CliTest, AKilledTocRipLeavesNoTocCopy) {
  // A temporary folder of its own for the ripper, so that copies left by other processes cannot be
  // counted.
  const QString tmp = QString::fromStdString(m_dir.File("tmp"));
  QDir().mkpath(tmp);
  m_env.insert("TMPDIR", tmp);
  QDir().mkpath(QString::fromStdString(m_dir.File("toc")));
  {
    // The block closes both files before the ripper starts, so their contents are written out by
    // then.
    QFile bin(QString::fromStdString(m_dir.File("toc/long.bin")));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    // 176400 is 44100 samples of 2 channels with 2 bytes each, one second of CD audio. Growing the
    // file by resize fills it with zeros, with no need to write the 17,640,000 bytes.
    ASSERT_TRUE(bin.resize(qint64(100) * 176400));  // 100 s of silence
    QFile toc(QString::fromStdString(m_dir.File("toc/long.toc")));
    ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
    // The length 01:40:00 is minutes, seconds and frames, the same 100 s as the data file. The
    // file name is relative, so it has to be resolved against the TOC's folder, and that is what
    // calls for the copy.
    toc.write("CD_DA\nTRACK AUDIO\nAUDIOFILE \"long.bin\" 00:00:00 01:40:00\n");
  }
  QProcess p;
  Start(p, {"rip", "-d", QString::fromStdString(m_dir.File("toc/long.toc")), "-f", "wav", "-o",
            m_out});
  // Killed once the track's file is started, not at the folder's lock.
  ASSERT_TRUE(qm::test::WaitUntil([&] {
    // Either the part file appears or the ripper has ended; the check after the wait tells which.
    // A part file means that the image has already been opened.
    return !QDir(m_out)
                .entryList({QStringLiteral(".TRACK*.part-*")}, QDir::Files | QDir::Hidden)
                .isEmpty() ||
           p.state() != QProcess::Running;
  }));
  ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
  ::kill(pid_t(p.processId()), SIGKILL);
  ASSERT_TRUE(p.waitForFinished(60000));
  // SIGKILL cannot be caught, so no clean-up code ran. The list is empty only if the copy was
  // removed earlier, while the rip was still going on.
  EXPECT_EQ(QDir(tmp).entryList({"quillmere-toc-*"}, QDir::Files), QStringList());
}

// A stop ends every encoder within 2 s, one that takes no input or takes it slowly included, one
// track at a time or several at once: the rip does not wait for the encoder's stall limit (30 s).
// An encoder that crashed fails its track by itself, and the rip still ends within 2 s of a stop.
struct StuckEncoderCase {
  const char* name;
  const char* body;  // of the fake lame, after it has noted its process id
  // Goes to -j as text and is also read as a number, to know how many encoders have to be running
  // before the stop.
  const char* jobs;
  bool crashes;
  friend void PrintTo(const StuckEncoderCase& row, std::ostream* out) { *out << row.name; }
};

class CliStuckEncoder : public CliTest, public ::testing::WithParamInterface<StuckEncoderCase> {};

// exec replaces the shell, so the process id noted before is that of sleep itself and the final
// check looks at the right process.
constexpr char kNeverReads[] = "exec sleep 600\n";
// 4 KB every 0.2 s: a block of the pump takes a minute, and the input never ends by itself.
constexpr char kReadsSlowly[] =
    "while :; do dd bs=4096 count=1 of=/dev/null status=none; sleep 0.2; done\n";
// Takes a little, then dies of a signal with its input open.
constexpr char kCrashes[] = "dd bs=4096 count=1 of=/dev/null status=none; kill -SEGV $$\n";

TEST_P(CliStuckEncoder, CtrlCEndsTheRipAndEveryEncoderWithinTwoSeconds) {
  const StuckEncoderCase& c = GetParam();
  const QString bin = QString::fromStdString(m_dir.File("fakebin"));
  const QString pidFile = QString::fromStdString(m_dir.File("encoder.pid"));
  QDir().mkpath(bin);
  {
    QFile lame(bin + "/lame");
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    // The script appends its process id, so several encoders can share one file with a line each.
    // The id is written before the body runs, which makes a complete line the sign that this
    // encoder has started.
    lame.write("#!/bin/sh\necho $$ >> '" + pidFile.toUtf8() + "'\n" + c.body);
    // Closing the file at the end of this block matters too: Linux refuses to run a file that is
    // still open for writing.
    lame.setPermissions(lame.permissions() | QFile::ExeOwner);
  }
  // The folder goes in front of PATH and does not replace it. The fake lame is found first, while
  // the script can still find dd and sleep.
  m_env.insert("PATH", bin + ':' + m_env.value("PATH"));
  // More than an encoder's input pipe holds, for each of two encoders at once.
  const QString cue = Image("stuck", AudioDisc({12.0, 12.0}));
  const int encoders = QString::fromLatin1(c.jobs).toInt();
  QProcess p;
  Start(p, {"rip", "-d", cue, "-f", "mp3", "-j", c.jobs, "-o", m_out});
  // Counts newlines, so an id that is only partly written does not count. At least as many are
  // accepted, because a crashed encoder can be followed by the next track's before the file is
  // looked at.
  auto started = [&] {
    QFile text(pidFile);
    return text.open(QIODevice::ReadOnly) && text.readAll().count('\n') >= encoders;
  };
  // In the crash rows the rip may end by itself before or right after the encoders have started,
  // so the end of the process also ends the wait.
  ASSERT_TRUE(qm::test::WaitUntil([&] { return started() || p.state() != QProcess::Running; }));
  QElapsedTimer sinceStop;
  sinceStop.start();
  // The state is checked first because processId() is 0 once the process has ended, and a signal
  // to 0 would reach the test's own process group.
  if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGINT);
  // Waits longer than the 2 s allowed, so a slow stop is reported with its measured time by the
  // next check, while a real hang still ends after 10 s.
  ASSERT_TRUE(p.waitForFinished(10000)) << "Ctrl-C did not end the rip";
  EXPECT_LT(sinceStop.elapsed(), 2000);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // After a crash the rip may have finished before the signal was sent, so the exit status is not
  // fixed and only the failed track is checked. In the other rows the encoders do not end by
  // themselves, so the signal must be what stopped the rip.
  if (c.crashes) {
    EXPECT_TRUE(err.contains(QStringLiteral("Track 1 failed"))) << err.toStdString();
  } else {
    ASSERT_TRUE(started()) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Track 1 stopped"))) << err.toStdString();
  }
  QFile pidText(pidFile);
  ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
  const QList<QByteArray> pids = pidText.readAll().trimmed().split('\n');
  // One id is enough in the crash rows, since the wait above could have ended with the process and
  // not with the full number of encoders.
  ASSERT_GE(pids.size(), c.crashes ? 1 : encoders);
  for (const QByteArray& pid : pids) {
    const pid_t encoder = pid_t(pid.toInt());
    // toInt gives 0 for text that is no number, and kill with 0 or a negative number addresses
    // process groups instead of one process.
    ASSERT_GT(encoder, 0);
    errno = 0;
    // Signal 0 sends nothing and only tests whether the process exists. An ended child that has
    // not been waited for still counts as existing, so ESRCH shows that it was reaped as well.
    EXPECT_NE(::kill(encoder, 0), 0) << encoder;
    EXPECT_EQ(errno, ESRCH) << encoder;  // ended and reaped
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, CliStuckEncoder,
    ::testing::Values(StuckEncoderCase{"NeverReadsOneJob", kNeverReads, "1", false},
                      StuckEncoderCase{"NeverReadsTwoJobs", kNeverReads, "2", false},
                      StuckEncoderCase{"ReadsSlowlyOneJob", kReadsSlowly, "1", false},
                      StuckEncoderCase{"ReadsSlowlyTwoJobs", kReadsSlowly, "2", false},
                      StuckEncoderCase{"CrashedOneJob", kCrashes, "1", true},
                      StuckEncoderCase{"CrashedTwoJobs", kCrashes, "2", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Images the engine refuses: the reason reaches the user, with the image's path, and the exit
// status is 2 (bad input).
struct RefusedCase {
  // The make member is a plain function pointer, so the lambdas in the table cannot capture
  // anything and get the folder as their argument.
  const char* name;
  // Makes the image in the folder and returns its path (relative to the folder).
  QString (*make)(const qm::test::TempDir& dir);
  const char* reason;  // after "quillmere-rip: <path>: "
};

QString WriteSheet(const qm::test::TempDir& dir, const std::string& name, const std::string& text) {
  // The stream is a temporary that is closed at the end of the statement, so the sheet is complete
  // before the path is returned.
  std::ofstream(dir.File(name), std::ios::binary) << text;
  return QString::fromStdString(name);
}

const RefusedCase kRefused[] = {
    {"InchMarkInATitle",
     [](const qm::test::TempDir& d) {
       qm::test::WriteFixture(d.path(), "inch", AudioDisc({1, 1, 1}));
       return WriteSheet(d, "inch.cue",
                         "FILE \"inch.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 AUDIO\n    TITLE \"Blue Monday (12\" Version)\"\n"
                         "    INDEX 01 00:01:00\n  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n");
     },
     "line 5: bad character 'V' (and 8 more)"},
    {"SyntaxError",
     [](const qm::test::TempDir& d) {
       qm::test::WriteFixture(d.path(), "syntax", AudioDisc({1, 1}));
       return WriteSheet(d, "syntax.cue",
                         "FILE \"syntax.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                         "  TRACK 02\n    INDEX 01 00:01:00\n");
     },
     "line 5: syntax error"},
    {"FifoAsImage",
     [](const qm::test::TempDir& d) {
       // Opening a FIFO for reading blocks until someone writes to it. The type has to be checked
       // first, or the ripper would hang here.
       mkfifo(d.File("fifo.cue").c_str(), 0600);
       return QStringLiteral("fifo.cue");
     },
     "not a regular file"},
    {"EndlessToc",
     [](const qm::test::TempDir& d) {
       // Reading /dev/zero never reaches an end. The link has a .toc name, so the check has to
       // look at the link's target and not at the name.
       std::filesystem::create_symlink("/dev/zero", d.File("zero.toc"));
       return QStringLiteral("zero.toc");
     },
     "not a regular file"},
    {"TocWithALongFileName",
     [](const qm::test::TempDir& d) {
       return WriteSheet(d, "long.toc",
                         "CD_DA\nTRACK AUDIO\nFILE \"" + std::string(50000, 'a') + "\" 0\n");
     },
     "line 3: longer than 4000 characters"},
    {"TocWithAStrayTrack",
     [](const qm::test::TempDir& d) {
       FixtureDisc disc = AudioDisc({1, 1, 1});
       disc.layout = qm::test::FixtureLayout::MotorolaBin;
       qm::test::WriteFixture(d.path(), "stray", disc);
       return WriteSheet(d, "stray.toc",
                         "CD_DA\nTRACK\nTRACK AUDIO\nFILE \"stray.bin\" 0 00:01:00\n"
                         "TRACK AUDIO\nFILE \"stray.bin\" 00:01:00 00:01:00\n"
                         "TRACK AUDIO\nFILE \"stray.bin\" 00:02:00 00:01:00\n");
     },
     "line 2: TRACK without a mode"},
    {"DamagedNrg",
     [](const qm::test::TempDir& d) {
       std::vector<uint8_t> image = qm::test::NrgImage({75}, {});
       // Changing the last byte alone moves the offset, so the chunks are looked for in the wrong
       // place while the rest of the image stays intact.
       image.back() = 0xFF;  // the footer's offset of the chunks
       std::ofstream(d.File("torn.nrg"), std::ios::binary)
           .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
       return QStringLiteral("torn.nrg");
     },
     "damaged NRG image: "},
};

class CliRefusedTest : public CliTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CliRefusedTest, RipAndInfoExitWithStatus2AndTheReason) {
  const QString path = QString::fromStdString(m_dir.path()) + '/' + GetParam().make(m_dir);
  // Named in the variable too, so that a FIFO (which -d does not take as an image) is reached.
  m_env.insert("QUILLMERE_DISC_IMAGES", path);
  QString reason = QString::fromUtf8(GetParam().reason);
  reason.replace(QStringLiteral("%DIR%"), QString::fromStdString(m_dir.path()));
  // Both subcommands must refuse the image in the same words, so each row is run twice.
  for (const QStringList& args : {QStringList{"rip", "-d", path, "-f", "wav", "-o", m_out},
                                  QStringList{"info", "-d", path}}) {
    const RunResult r = Exec(args);
    // Cut to 200 characters to keep the trace of a failure readable.
    SCOPED_TRACE(args.join(' ').left(200).toStdString());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        r.err.startsWith(QStringLiteral("quillmere-rip: ") + path + QStringLiteral(": ") + reason))
        << r.err.left(300).toStdString();
    // Fails when the output has a line ending in "syntax error" although the expected reason does
    // not mention one. For rows whose reason does contain it the check says nothing, as the two
    // texts could not be told apart.
    EXPECT_FALSE(r.err.contains(QStringLiteral("syntax error\n")) &&
                 !reason.contains(QStringLiteral("syntax error")))
        << "libcue's own message reached the terminal";
  }
  EXPECT_FALSE(QFileInfo::exists(Out("TRACK1.WAV")));
}

INSTANTIATE_TEST_SUITE_P(Images, CliRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, LibcueMessagesNeverReachTheTerminal) {
  qm::test::WriteFixture(m_dir.path(), "m", AudioDisc({1}));
  const QString path = QString::fromStdString(m_dir.File("m.cue"));
  std::ofstream(m_dir.File("m.cue"))
      << "FILE \"m.bin\" BINARY\n  TRACK 01 AUDIO\nMxx\n    INDEX 01 00:00:00\n";
  const RunResult r = Exec({"info", "-d", path});
  EXPECT_EQ(r.status, 2);
  // Compared in full, so any further text on the error output, such as a message printed by libcue
  // itself, fails the test.
  EXPECT_EQ(r.err,
            QStringLiteral("quillmere-rip: ") + path +
                QStringLiteral(": line 3: bad character 'M' (and 2 more); line 4: syntax error\n"));
}

TEST_F(CliTest, MissingImagesInTheVariableAreReported) {
  const QString good = Image("good", AudioDisc({1}));
  const QString missing = QString::fromStdString(m_dir.File("gone.cue"));
  m_env.insert("QUILLMERE_DISC_IMAGES", missing + ':' + good);
  const RunResult r = Exec({"drives"});
  // A missing image is a warning and not a failure: the listing goes on with the rest of the
  // variable. The good image must not turn up in the error output.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.contains(QStringLiteral("quillmere engine: the disc image ") + missing +
                             QStringLiteral(" named in QUILLMERE_DISC_IMAGES does not exist")))
      << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(good));
}

// cdrdao reads raw audio files as big-endian unless SWAP follows the name: both images rip to
// the same WAV as the CUE image of the same disc.
struct TocOrderCase {
  // The layout sets the byte order of the data file, and the statement tells the reader about it.
  // Each row pairs the two so that they agree.
  const char* name;
  qm::test::FixtureLayout layout;
  const char* statement;
};

class CliTocByteOrderTest : public CliTest, public ::testing::WithParamInterface<TocOrderCase> {};

TEST_P(CliTocByteOrderTest, RipsTheSameWavAsTheCueImage) {
  FixtureDisc disc = AudioDisc({1.0, 0.6});
  disc.layout = GetParam().layout;
  // Called for the data file disc.bin and for m_disc, which the comparison below relies on. The
  // rip reads the TOC written next, not the CUE image.
  Image("disc", disc);
  const std::string statement = GetParam().statement;
  // Each statement is followed by start and length in minutes, seconds and frames. With 75 frames
  // a second the second track starts at 1 s and lasts 45 frames, the 0.6 s of the fixture.
  std::ofstream(m_dir.File("disc.toc")) << "CD_DA\n\nTRACK AUDIO\n"
                                        << statement << " 0 00:01:00\nTRACK AUDIO\n"
                                        << statement << " 00:01:00 00:00:45\n";
  const RunResult r =
      Exec({"rip", "-d", QString::fromStdString(m_dir.File("disc.toc")), "-f", "wav", "-o", m_out});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  for (int n : {1, 2})
    EXPECT_TRUE(WaveData(Out(QStringLiteral("TRACK%1.WAV").arg(n))) ==
                qm::test::ExpectedTrackPcm(m_disc, n - 1))
        << "track " << n;
}

const TocOrderCase kTocOrders[] = {
    {"BigEndianRaw", qm::test::FixtureLayout::MotorolaBin, "FILE \"disc.bin\""},
    {"LittleEndianRawWithSwap", qm::test::FixtureLayout::SingleBin, "AUDIOFILE \"disc.bin\" SWAP"},
};

INSTANTIATE_TEST_SUITE_P(Files, CliTocByteOrderTest, ::testing::ValuesIn(kTocOrders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// quillmere-rip's disc ids and online lookup, against a local server playing MusicBrainz.
namespace {

using qm::test::MbServer;
using qm::test::QuaysRelease;

// The freedb id from its definition: digit sums of the track starts in seconds, the disc's
// length in seconds and the track count; starts and lead-out count the 150-sector lead-in.
QString CddbIdOf(const std::vector<int>& starts, int leadOut) {
  // Worked example: starts of 150 and 1650 sectors are 2 s and 22 s, with digit sums 2 and 4, so n
  // is 6. A lead-out at sector 4312 is at 57 s, which leaves 57 - 2 = 55 s, or 0x37. With two
  // tracks the id is 06003702.
  int n = 0;
  for (int start : starts)
    for (int s = start / 75; s > 0; s /= 10) n += s % 10;
  // Both positions are cut to whole seconds before the subtraction. Subtracting the sectors first
  // can give a result that differs by one.
  const unsigned seconds = unsigned(leadOut / 75 - starts[0] / 75);
  return QString::asprintf("%08x",
                           (unsigned(n % 0xff) << 24) | (seconds << 8) | unsigned(starts.size()));
}

}  // namespace

TEST_F(CliTest, InfoJsonGivesTheDiscIdsAndSendsNothingWithoutLookup) {
  MbServer mb;
  // Both lookup services point to the same local server, so a request to either shows up in its
  // count.
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", mb.server.BaseUrl());
  m_env.insert("QUILLMERE_GNUDB_URL", mb.server.BaseUrl());
  const QString cue = Image("ids", AudioDisc({20.0, 35.5}));
  const RunResult r = Exec({"info", "-d", cue, "--json", "--no-lookup"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
  // The first track starts after the 150 sectors of lead-in and lasts 20 s, or 1500 sectors. 35.5
  // s would be 2662.5 sectors, so the fixture's own conversion decides the rounding.
  const int second = 150 + 1500, leadOut = second + int(qm::test::SecondsToSectors(35.5));
  EXPECT_EQ(root["cddb_id"].toString(), CddbIdOf({150, second}, leadOut));
  const QString mbid = root["musicbrainz_disc_id"].toString();
  // A MusicBrainz disc id is a 20-byte SHA-1 in a Base64 variant, which comes to 28 characters.
  EXPECT_EQ(mbid.size(), 28);
  EXPECT_TRUE(root["musicbrainz_submission_url"].toString().contains(mbid));
  EXPECT_EQ(root["lookup"].toObject()["status"].toString(), "off");
  EXPECT_EQ(mb.server.RequestCount(), 0);
}

TEST_F(CliTest, TheLookupSettingOffSendsNothing) {
  MbServer mb;
  // The server has a matching answer ready. If the setting were ignored, the artist would change
  // and the request count would rise.
  mb.releases = {QuaysRelease("Harbour Lights", "GB", {"Pier", "Lantern"})};
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", mb.server.BaseUrl());
  m_env.insert("QUILLMERE_GNUDB_URL", mb.server.BaseUrl());
  // The setting is written by the test's own process, so it needs the same configuration folder as
  // the ripper's environment for that moment. It is unset again so that later tests in this
  // process do not see it.
  qputenv("XDG_CONFIG_HOME", m_env.value("XDG_CONFIG_HOME").toUtf8());
  ASSERT_TRUE(qm::settings::CRegister().REGSaveSetting(qm::reg::HKEY_LOCAL_MACHINE,
                                                       qm::settings::kSettingsKey,
                                                       qm::settings::kLookupOnlineValue, "False"));
  qunsetenv("XDG_CONFIG_HOME");
  const RunResult r = Exec({"info", "-d", Image("off", AudioDisc({1.0, 2.0})), "--json"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object()["artist"].toString(),
            "Unknown Artist");
  EXPECT_EQ(mb.server.RequestCount(), 0);
}

// What sits at the disc's file in the lookup cache is read only when it is a regular file of an
// answer's size at most: info finishes and looks the disc up as if nothing were cached.
TEST_F(CliTest, ACacheEntryThatIsNoRegularFileIsRefused) {
  const QString cue = Image("cached", AudioDisc({1.0, 2.0}));
  // Asks the ripper for the disc id, which names the cache file. With --no-lookup this first run
  // leaves the looking up to the runs below.
  const RunResult ids = Exec({"info", "-d", cue, "--json", "--no-lookup"});
  const QString discId =
      QJsonDocument::fromJson(ids.out.toUtf8()).object()["musicbrainz_disc_id"].toString();
  ASSERT_EQ(discId.size(), 28) << ids.err.toStdString();
  const QString folder = m_env.value("XDG_CACHE_HOME") + "/Quillmere/discs";
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string file = (folder + '/' + discId + ".json").toStdString();
  const struct {
    const char* name;
    // ASSERT_EQ returns from the function it is in, so it needs one that returns void. Inside the
    // lambda it ends the lambda and not the test.
    std::function<void()> make;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
      {"larger than an answer",
       [&] {
         std::ofstream(file) << "{";
         // Grows the file to 5 MiB without writing that much. It is a regular file, so here the
         // size is what must get it refused.
         std::filesystem::resize_file(file, 5 << 20);
       }},
  };
  for (const auto& c : cases) {
    // Clears what the previous round left; a file that does not exist is no error for remove. For
    // the link it removes the link itself and not /dev/zero.
    std::filesystem::remove(file);
    c.make();
    QProcess p;
    Start(p, {"info", "-d", cue, "--json"});
    // The wait has a limit because the fault looked for is a hang: reading the FIFO would block
    // and reading /dev/zero would not end. The process is killed before the assert, so a failure
    // leaves none running.
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
      p.kill();
      p.waitForFinished();
    }
    ASSERT_TRUE(finished) << c.name << ": info still waits on the cache file";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(p.exitCode(), 0) << c.name;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("is not a cache file")) << c.name << ": " << err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // "failed" shows that a lookup was tried after the entry had been refused; with a usable entry
    // it would not have been needed.
    EXPECT_EQ(root["lookup"].toObject()["status"].toString(), "failed") << c.name;
  }
}

TEST_F(CliTest, TheFirstReleaseIsUsedTheOthersListedAndReleaseNPicksOne) {
  MbServer mb;
  // Both releases fit the same disc and differ in every title, so each checked text tells which of
  // the two was used.
  mb.releases = {QuaysRelease("Harbour Lights", "GB", {"Pier", "Lantern"}),
                 QuaysRelease("Harbour Lights (US)", "US", {"Pier (US)", "Lantern (US)"})};
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", mb.server.BaseUrl());
  m_env.insert("QUILLMERE_GNUDB_URL", mb.server.BaseUrl());
  const QString cue = Image("two", AudioDisc({1.0, 2.0}));
  struct Case {
    const char* name;
    QStringList extra;
    const char* album;
    const char* second;
  };
  // --release counts from 1 in the order of the server's answer, so 2 picks the US release.
  // Without the option the first one is used, and in both cases all of them stay listed.
  const Case cases[] = {{"first by default", {}, "Harbour Lights", "Lantern"},
                        {"--release 2", {"--release", "2"}, "Harbour Lights (US)", "Lantern (US)"}};
  for (const Case& c : cases) {
    const RunResult r = Exec(QStringList{"info", "-d", cue, "--json"} + c.extra);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(root["album"].toString(), c.album) << c.name;
    EXPECT_EQ(root["artist"].toString(), "The Quays") << c.name;
    const QJsonObject track2 = root["tracks"].toArray()[1].toObject();
    EXPECT_EQ(track2["title"].toString(), c.second) << c.name;
    EXPECT_EQ(track2["title_source"].toString(), "musicbrainz") << c.name;
    EXPECT_EQ(root["lookup"].toObject()["releases"].toArray().size(), 2) << c.name;
  }
  const RunResult first = Exec({"info", "-d", cue});
  // Without --json the choice is described on the error output, which keeps the standard output to
  // the disc's own data.
  EXPECT_TRUE(first.err.contains(
      "lookup: release 1 of 2: Harbour Lights - The Quays (2004, GB, Tidewater / CD)"))
      << first.err.toStdString();
  EXPECT_TRUE(
      first.err.contains("--release 2: Harbour Lights (US) - The Quays (2004, US, Tidewater / CD)"))
      << first.err.toStdString();
  // There are only two releases, so 3 is refused as bad usage and does not fall back to the first.
  EXPECT_EQ(Exec({"info", "-d", cue, "--release", "3"}).status, 2);
}

TEST_F(CliTest, CdTextWinsOverTheLookupAndAServerErrorIsOneQuietLine) {
  MbServer mb;
  mb.releases = {QuaysRelease("Looked-up Album", "GB", {"Found One", "Found Two"})};
  m_env.insert("QUILLMERE_MUSICBRAINZ_URL", mb.server.BaseUrl());
  m_env.insert("QUILLMERE_GNUDB_URL", mb.server.BaseUrl());
  FixtureDisc disc = AudioDisc({1.0, 2.0});
  // CD-Text gives just the album and the second title. Artist and first title are left open, so
  // the result shows that the two sources are merged field by field and not as a whole.
  disc.title = "Pressed Album";
  disc.tracks[1].title = "Pressed Two";
  const QString cue = Image("cdtext", disc);
  const RunResult r = Exec({"info", "-d", cue, "--json"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(root["album"].toString(), "Pressed Album");
  EXPECT_EQ(root["artist"].toString(), "The Quays");
  const QJsonArray tracks = root["tracks"].toArray();
  EXPECT_EQ(tracks[0].toObject()["title"].toString(), "Found One");
  EXPECT_EQ(tracks[1].toObject()["title"].toString(), "Pressed Two");
  EXPECT_EQ(tracks[1].toObject()["title_source"].toString(), "cd-text");

  mb.status = 500;
  // The next disc has the same track lengths and therefore the same disc id. With the old cache
  // folder the earlier answer could be used and the server error would not be seen.
  m_env.insert("XDG_CACHE_HOME", QString::fromStdString(m_dir.File("other-cache")));
  const RunResult failed = Exec({"info", "-d", Image("plain", AudioDisc({1.0, 2.0}))});
  // A failed lookup does not fail the command: the disc is still shown, with the default names,
  // and exactly one line reports the error.
  ASSERT_EQ(failed.status, 0) << failed.err.toStdString();
  EXPECT_TRUE(failed.out.startsWith("Artist: Unknown Artist\nAlbum: Unknown Album\n"));
  EXPECT_EQ(failed.err.count("lookup: "), 1) << failed.err.toStdString();
  EXPECT_TRUE(failed.err.contains("Disc lookup failed: MusicBrainz answered HTTP 500"))
      << failed.err.toStdString();
}
