// Audio hidden before track 1 ripped by quillmere-rip as track 0: its file, named with {n} 0,
// {nn} 00 and the title "Hidden Track", the log's entry, and a cue sheet that opens as the same
// disc.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clitest.h"

namespace qm::test {
namespace {

class CliHidden : public CliTest {
 protected:
  // One second of audio before track 1's INDEX 01, then tracks of 2 and 1 seconds.
  void SetUp() override {
    CliTest::SetUp();
    FixtureDisc disc = AudioDisc({2, 1});
    disc.tracks[0].pregapSectors = 75;
    m_cue = Image("hidden", disc);
  }
  RunResult Rip(const QString& tracks, const QString& drive) {
    return Exec({"rip", "-d", drive, "-f", "wav", "-o", m_out, "--json", "--no-lookup", "-t",
                 tracks, "--name", "{nn} {title}"});
  }
  QJsonObject Info(const QString& drive) {
    const RunResult run = Exec({"info", "-d", drive, "--json", "--no-lookup"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
  }
  QString Text(const QString& name) const {
    QFile file(Out(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString m_cue;
};

struct HiddenCase {
  const char* name;
  const char* tracks;  // -t
  std::vector<int> numbers;
};

TEST_F(CliHidden, TrackZeroIsTheHiddenAudio) {
  const HiddenCase cases[] = {{"all includes it", "all", {0, 1, 2}},
                              {"0 alone", "0", {0}},
                              {"a list without it", "1-2", {1, 2}},
                              {"0 and a track", "0,2", {0, 2}}};
  for (const HiddenCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(m_out).removeRecursively();
    const RunResult run = Rip(c.tracks, m_cue);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray tracks = QJsonDocument::fromJson(run.out.toUtf8())["tracks"].toArray();
    ASSERT_EQ(tracks.size(), qsizetype(c.numbers.size())) << run.out.toStdString();
    for (size_t i = 0; i < c.numbers.size(); ++i)
      EXPECT_EQ(tracks[qsizetype(i)]["number"].toInt(), c.numbers[i]);
    const bool hidden = c.numbers.front() == 0;
    EXPECT_EQ(QFile::exists(Out("00 Hidden Track.WAV")), hidden);
    const QString log = Text("Quillmere rip.log");
    EXPECT_EQ(log.contains("\nTrack 00\n  File:            00 Hidden Track.WAV\n"), hidden)
        << log.toStdString();
    EXPECT_TRUE(log.contains(hidden ? "Hidden audio before track 1: 0:01.00 (ripped as track 00)"
                                    : "Hidden audio before track 1: 0:01.00 (not ripped)"))
        << log.toStdString();
    if (hidden) {
      EXPECT_EQ(tracks[0]["file"].toString(), "00 Hidden Track.WAV");
      EXPECT_TRUE(WaveData(Out("00 Hidden Track.WAV")) == ExpectedPregapPcm(m_disc, 0));
    }
  }
}

// With the hidden audio and every track ripped, the cue sheet describes the disc it came from:
// the same ids when it is opened as a disc, and the same hidden audio.
TEST_F(CliHidden, TheRipsCueSheetOpensAsTheSameDisc) {
  const RunResult run = Rip("all", m_cue);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QString sheet = Text("Quillmere rip.cue");
  EXPECT_TRUE(sheet.contains("FILE \"00 Hidden Track.WAV\" WAVE\n  TRACK 01 AUDIO\n"))
      << sheet.toStdString();
  const QJsonObject disc = Info(m_cue);
  const QJsonObject copy = Info(Out("Quillmere rip.cue"));
  ASSERT_FALSE(disc["accuraterip_disc_id"].toString().isEmpty());
  for (const char* id : {"accuraterip_disc_id", "cddb_id", "ctdb_id", "musicbrainz_disc_id"})
    EXPECT_EQ(copy[id], disc[id]) << id;
  EXPECT_EQ(copy["htoa"]["sectors"].toInt(), 75);
}

TEST_F(CliHidden, TrackZeroOfADiscWithoutHiddenAudioIsAUsageError) {
  const QString plain = Image("plain", AudioDisc({1}));
  const RunResult run = Rip("0", plain);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains("no hidden audio")) << run.err.toStdString();
}

}  // namespace
}  // namespace qm::test
