// The window's rip checked against the CUETools database served on 127.0.0.1: the verdict in the
// completion box's details, nothing sent with the lookup setting off, and a damaged rip whose box
// offers "Repair" beside OK, which corrects the files with the rip dialog still open.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "arreference.h"
#include "ctdbripcheck.h"
#include "disccrc.h"
#include "fakehttpserver.h"
#include "frmripp.h"
#include "parityencoder.h"
#include "parityfile.h"
#include "ripfixture.h"

namespace qm::ripping::test {
namespace {

using qm::test::HttpRequest;
using qm::test::HttpResponse;

// Three tracks of 2, 1 and 2 seconds: sectors 0, 150 and 225, the lead-out at 375.
class CtdbWindow : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    for (const char* name : {"QUILLMERE_ACCURATERIP_URL", "QUILLMERE_CTDB_URL"})
      m_oldUrls.push_back(qgetenv(name));
    // AccurateRip knows no disc there.
    qputenv("QUILLMERE_ACCURATERIP_URL", (m_server.BaseUrl() + "/ar/").toUtf8());
    qputenv("QUILLMERE_CTDB_URL", (m_server.BaseUrl() + "/ctdb/").toUtf8());
    LoadDisc(qm::test::AudioDisc({2, 1, 2}));
    SelectMode(1);
    CheckRows({1, 2, 3});
  }
  void TearDown() override {
    qputenv("QUILLMERE_ACCURATERIP_URL", m_oldUrls[0]);
    qputenv("QUILLMERE_CTDB_URL", m_oldUrls[1]);
    RipJobFixture::TearDown();
  }

  std::vector<uint8_t> DiscPcm() const {
    std::vector<uint8_t> all;
    for (size_t t = 0; t < 3; ++t) {
      const std::vector<uint8_t> pcm = Pcm(t);
      all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
  }
  QByteArray ParityFile(uint32_t* crcOut = nullptr) const {
    const std::vector<uint8_t> pcm = DiscPcm();
    const auto layout = ctdb::Layout::ForSamples(pcm.size() / 4, nullptr).value();
    ctdb::DiscCrc crc(layout);
    ctdb::ParityEncoder parity(layout);
    crc.Add(pcm.data(), pcm.size());
    parity.Add(pcm.data(), pcm.size());
    if (crcOut) *crcOut = crc.Crc(0).value();
    return ctdb::ParityFileBytes(parity.Bytes(), crc.Crc(0).value());
  }
  HttpResponse Answer(const HttpRequest& r) const {
    if (r.target == "/ctdb/parity/1") return {200, ParityFile(), "application/octet-stream"};
    if (!r.target.startsWith("/ctdb/lookup2.php")) return {404, "Not Found"};
    uint32_t crc = 0;
    ParityFile(&crc);
    return {
        200,
        QStringLiteral("<ctdb><entry confidence=\"4\" crc32=\"%1\" hasparity=\"/ctdb/parity/1\" "
                       "id=\"1\" npar=\"8\" stride=\"5880\" toc=\"0:150:225:375\"/></ctdb>")
            .arg(crc, 8, 16, QLatin1Char('0'))
            .toUtf8(),
        "text/xml"};
  }

  // Wrong bytes in the image where the second track's sector 10 lies, as a scratch reads.
  void DamageSector160() {
    QFile bin(QString::fromStdString(m_dir.File("disc" + std::to_string(m_discs) + ".bin")));
    ASSERT_TRUE(bin.open(QIODevice::ReadWrite));
    ASSERT_TRUE(bin.seek(160 * 2352 + 400));
    ASSERT_EQ(bin.write(QByteArray(200, '\x5a')), 200);
  }

  bool TrackIsTheDiscs(int t) const {
    return ReadWave(Out(QStringLiteral("TRACK%1.WAV").arg(t + 1))).data == Pcm(size_t(t));
  }

  std::vector<QByteArray> m_oldUrls;
  qm::test::FakeHttpServer m_server{[this](const HttpRequest& r) { return Answer(r); }};
};

TEST_F(CtdbWindow, TheCompletionDetailsGiveTheVerdict) {
  RunJob();
  ASSERT_EQ(m_dialogs.boxes.size(), 1u);
  const auto& box = m_dialogs.boxes.back();
  EXPECT_EQ(box.text, CompletionFor(3));
  EXPECT_EQ(box.caption, "Ripping Completed");
  EXPECT_EQ(box.action, QString()) << "nothing to repair";
  EXPECT_TRUE(box.details.contains("\nCTDB: accurately ripped (confidence 4)\n"))
      << box.details.toStdString();
  EXPECT_TRUE(
      box.details.startsWith("All tracks accurately ripped (confirmed by CTDB: tracks 1, 2, 3)\n"))
      << box.details.toStdString();
}

TEST_F(CtdbWindow, WithTheLookupSettingOffNothingIsSent) {
  m_c.chkLookupOnline->setChecked(false);
  RunJob();
  EXPECT_EQ(m_server.RequestCount(), 0);
  ASSERT_FALSE(m_dialogs.boxes.empty());
  EXPECT_TRUE(m_dialogs.boxes.back().details.contains("\nCTDB: not verified: "))
      << m_dialogs.boxes.back().details.toStdString();
}

struct RepairChoice {
  const char* name;
  bool repair;  // the user chooses Repair
};

QString Hex(uint32_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The second rip goes into the first one's folder: its log is merged with the first's, and the
// repair writes the merged log again.
TEST_F(CtdbWindow, ADamagedRipIsRepairedFromTheBoxWhenChosen) {
  DamageSector160();
  uint32_t damagedCrc = 0;  // track 2's as read
  for (const RepairChoice c : {RepairChoice{"OK", false}, RepairChoice{"Repair", true}}) {
    SCOPED_TRACE(c.name);
    m_dialogs.boxes.clear();
    m_dialogs.answers = {c.repair ? DlgAnswer::Yes : DlgAnswer::Ok};
    // The repair's end is told with the rip dialog still open, its bar full.
    QString dialogSaid;
    m_dialogs.onBox = [&](const RecordingDialogService::Box& box) {
      if (box.caption != "Repair Completed") return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmRipp*>(w); d && d->isVisible())
          dialogSaid = QStringLiteral("%1 %2 %3")
                           .arg(d->lblRip->text())
                           .arg(d->prgRipper->value())
                           .arg(d->cmdStop->isEnabled() ? "Stop on" : "Stop off");
    };
    RunJob();
    m_dialogs.onBox = nullptr;
    EXPECT_EQ(dialogSaid, c.repair ? "Repairing... 100 Stop off" : "");
    ASSERT_EQ(m_dialogs.boxes.size(), c.repair ? 2u : 1u);
    const auto& done = m_dialogs.boxes.front();
    EXPECT_EQ(done.text, CompletionFor(3));
    EXPECT_EQ(done.action, "Repair");
    EXPECT_TRUE(done.details.contains("samples, can be repaired")) << done.details.toStdString();
    EXPECT_EQ(TrackIsTheDiscs(1), c.repair);
    EXPECT_TRUE(TrackIsTheDiscs(0) && TrackIsTheDiscs(2));
    EXPECT_EQ(LeftoverTempFiles(m_out), QStringList());
    // The log describes the files as they are: the damaged read, or the repaired one.
    QFile logFile(Out("Quillmere rip.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    const uint32_t crc = qm::test::ReferenceCrc(ReadWave(Out(QStringLiteral("TRACK2.WAV"))).data);
    if (!c.repair) damagedCrc = crc;
    EXPECT_EQ(crc == qm::test::ReferenceCrc(Pcm(1)), c.repair);
    EXPECT_TRUE(log.contains(Hex(crc))) << log.toStdString();
    EXPECT_EQ(log.contains(Hex(damagedCrc)), !c.repair) << log.toStdString();
    EXPECT_EQ(log.contains("CTDB: accurately ripped (confidence 4)"), c.repair);
    EXPECT_EQ(log.contains("can be repaired"), !c.repair);
    if (!c.repair) continue;
    const auto& repaired = m_dialogs.boxes.back();
    EXPECT_EQ(repaired.text, "The rip has been repaired.");
    EXPECT_EQ(repaired.caption, "Repair Completed");
    EXPECT_TRUE(repaired.details.startsWith("Track 2: ")) << repaired.details.toStdString();
    EXPECT_TRUE(QFile::exists(Out("Quillmere repair.log")));
    EXPECT_FALSE(QFile::exists(Out("TRACK2.WAV.damaged")));
  }
}

struct FeedCase {
  const char* name;
  std::vector<std::pair<int32_t, ReadEnd>> tracks;  // engine index, how its read ended
  const char* verdict;
  int lookups;
};

// The check as the session's reader feeds it: only the whole disc, in order, is looked up.
TEST_F(CtdbWindow, OnlyTheWholeDiscReadInOrderIsLookedUp) {
  const FeedCase cases[] = {
      {"every track",
       {{0, ReadEnd::Complete}, {1, ReadEnd::Complete}, {2, ReadEnd::Complete}},
       "CTDB: accurately ripped (confidence 4)",
       1},
      {"the second track alone",
       {{1, ReadEnd::Complete}},
       "CTDB: not verified: not every track of the disc was ripped",
       0},
      {"a track left out",
       {{0, ReadEnd::Complete}, {2, ReadEnd::Complete}},
       "CTDB: not verified: not every track of the disc was ripped",
       0},
      {"the last track missing",
       {{0, ReadEnd::Complete}, {1, ReadEnd::Complete}},
       "CTDB: not verified: not every track of the disc was ripped",
       0},
      {"a stop",
       {{0, ReadEnd::Complete}, {1, ReadEnd::Stopped}},
       "CTDB: not verified: the rip was stopped",
       0},
      {"a track that failed",
       {{0, ReadEnd::Failed}},
       "CTDB: not verified: a track could not be read",
       0},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = m_server.RequestCount();
    CtdbRipCheck check(true);
    check.ReadDisc(DWORD(m_state.CurrentDrive));
    for (const auto& [index, end] : c.tracks) {
      check.TrackStarting(index);
      const std::vector<uint8_t> pcm = Pcm(size_t(index));
      // A stopped or failed read hands on part of the track.
      const size_t bytes = end == ReadEnd::Complete ? pcm.size() : pcm.size() / 2;
      for (size_t at = 0; at < bytes; at += 2352 * 7)
        check.Pcm(index, pcm.data() + at, std::min<size_t>(2352 * 7, bytes - at));
      check.TrackRead(index, end);
    }
    check.DiscRead();
    EXPECT_EQ(check.Verdict().Text().toStdString(), c.verdict);
    EXPECT_EQ(m_server.RequestCount() - before, c.lookups);
  }
}

}  // namespace
}  // namespace qm::ripping::test
