// The window and quillmere-rip ripping the same disc from the same drive write the same rip log:
// the read offset chosen the same way (the model's saved one, the AccurateRip drive list's, or 0
// with a warning), the same encoder and speed lines, the same results. Only the date differs.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "discids.h"
#include "readgate.h"
#include "readoffsets.h"
#include "ripfixture.h"

namespace qm::ripping::test {
namespace {

const char kModel[] = "QUILLMRE SIMULATED";

// One record of the drive-offset list: the offset (16-bit little-endian), the model's name in 32
// bytes padded with zeros, a zero byte, the count of submissions and 33 bytes not read.
QByteArray DriveListRecord(const char* name, int16_t offset) {
  QByteArray record(69, '\0');
  record[0] = char(offset & 0xFF);
  record[1] = char((offset >> 8) & 0xFF);
  const QByteArray text(name);
  record.replace(2, text.size(), text);
  record[35] = 9;
  return record;
}

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log with its dates (of the rip, of a re-rip) as one word and without its checksum, which
// differ between any two rips.
QString Comparable(QString log) {
  log.replace(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")),
              QStringLiteral("DATE"));
  log.remove(QRegularExpression(QStringLiteral("^Log checksum: [^\n]*\n?"),
                                QRegularExpression::MultilineOption));
  return log;
}

class RipFaces : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    for (const char* name : {"QUILLMERE_ACCURATERIP_URL", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "QUILLMERE_SIMULATED_DRIVE"})
      m_saved.emplace_back(name, qgetenv(name));
    qputenv("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl().toUtf8());
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.File("config")));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_dir.File("cache")));
    // Tracks long enough for the search of other pressings.
    LoadDisc(qm::test::AudioDisc({7, 6.5, 7}));
    verify::DiscToc toc;
    uint32_t start = 0;
    for (int i = 0; i < 3; ++i) {
      toc.tracks.push_back({i + 1, start, false});
      start += m_disc.tracks[size_t(i)].sectors;
    }
    toc.leadOut = start;
    m_ids = verify::ComputeDiscIds(toc);
    const verify::DiscIds& ids = m_ids;
    std::vector<qm::test::DbTrack> entry;
    for (size_t t = 0; t < 3; ++t) {
      const auto sums = qm::test::ComputeReference(Pcm(t), t == 0, t == 2);
      entry.push_back({6, sums.v2, sums.frame450});
    }
    m_server.Answer("/db/" + ids.ArPath(), {200, qm::test::DbEntry(ids, entry)});
    // A drive that reads 30 samples late stands for a physical drive of that model.
    qputenv("QUILLMERE_SIMULATED_DRIVE",
            QByteArray::fromStdString(m_dir.File("disc1.cue") + ";offset=30"));
    BASS_CD_ResetDrives();
    for (DWORD d = 0; BASS_CD_GetDriveDescription(d); ++d)
      if (QString::fromUtf8(BASS_CD_GetDriveDescription(d)) == QLatin1String(kModel))
        m_state.CurrentDrive = int32_t(d);
    SelectMode(1);  // WAV
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) qputenv(name, value);
    BASS_CD_ResetDrives();
    RipJobFixture::TearDown();
  }

  // quillmere-rip ripping every track into `folder` with the test's settings and servers.
  QString RipWithTool(const QString& folder, const QStringList& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The disc lookups reach the test's server, which knows no disc.
    env.insert("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl("mb"));
    env.insert("QUILLMERE_GNUDB_URL", m_server.BaseUrl("gnudb"));
    p.setProcessEnvironment(env);
    p.start(
        QStringLiteral(QUILLMERE_RIP_PATH),
        QStringList{"rip", "-d", "/dev/quillmere-simulated", "-f", "wav", "-o", folder} + extra);
    if (!p.waitForFinished(120000)) return QStringLiteral("quillmere-rip did not end");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0 ? QString()
                             : QStringLiteral("status %1: %2").arg(p.exitCode()).arg(err);
  }

  qm::test::ArServer m_server;
  verify::DiscIds m_ids;
  std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(RipFaces, TheWindowAndTheToolWriteTheSameLog) {
  ASSERT_GE(m_state.CurrentDrive, 0);
  ASSERT_EQ(QString::fromUtf8(BASS_CD_GetDriveDescription(DWORD(m_state.CurrentDrive))), kModel);
  const struct Case {
    const char* name;
    std::optional<int> saved;  // the model's saved offset
    QByteArray driveList;      // served as DriveOffsets.bin; empty: not found
    const char* offsetNote;    // the log's note on the offset
    const char* summary;
  } cases[] = {
      {"saved",
       -30,
       {},
       "Note:                Read offset: -30 samples saved for this drive",
       "All tracks accurately ripped"},
      {"from the drive list", std::nullopt, DriveListRecord("QUILLMRE - SIMULATED", -30),
       "Note:                Read offset: -30 samples from the AccurateRip drive list",
       "All tracks accurately ripped"},
      {"unknown", std::nullopt, DriveListRecord("OTHER - DRIVE", 6),
       "Note:                Warning: the drive \"QUILLMRE SIMULATED\" has no saved read offset "
       "and is not in the AccurateRip drive list: it reads at 0 samples; quillmere-rip offset find "
       "-d DRIVE --save finds its offset",
       "All tracks accurately ripped (pressing offset -30: tracks 1, 2, 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(QString::fromStdString(m_dir.File("config"))).removeRecursively();
    QDir(QString::fromStdString(m_dir.File("cache"))).removeRecursively();
    if (c.saved) {
      QString error;
      ASSERT_TRUE(settings::SaveDriveReadOffset(kModel, *c.saved, &error)) << error.toStdString();
    }
    m_server.Answer("/db/DriveOffsets.bin", c.driveList.isEmpty()
                                                ? qm::test::HttpAnswer{404, "none"}
                                                : qm::test::HttpAnswer{200, c.driveList});
    m_out = QString::fromStdString(m_dir.File(std::string("window ") + c.name));
    m_c.txtExtractPath->setText(m_out);
    CheckRows({1, 2, 3});
    RunJob();
    const QString tool = QString::fromStdString(m_dir.File(std::string("tool ") + c.name));
    const QString toolFailure = RipWithTool(tool);
    ASSERT_TRUE(toolFailure.isEmpty()) << toolFailure.toStdString();

    const QString windowLog = ReadText(Out("Quillmere rip.log"));
    const QString toolLog = ReadText(tool + "/Quillmere rip.log");
    ASSERT_FALSE(windowLog.isEmpty());
    EXPECT_EQ(Comparable(windowLog).toStdString(), Comparable(toolLog).toStdString());
    EXPECT_TRUE(windowLog.contains(QString::fromUtf8(c.offsetNote))) << windowLog.toStdString();
    EXPECT_TRUE(windowLog.contains("\n" + QString::fromUtf8(c.summary) + "\nLog checksum: "))
        << windowLog.toStdString();
    EXPECT_TRUE(windowLog.contains("Encoder:             WAV (no encoder)"));
    EXPECT_EQ(ReadText(Out("Quillmere rip.cue")), ReadText(tool + "/Quillmere rip.cue"));
  }
}

// Another pressing's track 1 takes samples of track 2: track 1's file is whole while the reader
// has not begun track 2, and its result waits for them, so it is still the whole track's. (The
// disc image here: the pressing's entries are the test's sums of the disc shifted by 30 samples.)
TEST_F(RipFaces, ATrackEndingBeforeTheNextIsReadIsStillCheckedWhole) {
  const DWORD image = BASS_CD_AddImage(m_dir.File("disc1.cue").c_str());
  ASSERT_NE(image, DWORD(-1));
  m_state.CurrentDrive = int32_t(image);
  std::vector<uint8_t> disc;
  std::vector<size_t> starts;
  for (size_t t = 0; t < 3; ++t) {
    starts.push_back(disc.size());
    const auto pcm = Pcm(t);
    disc.insert(disc.end(), pcm.begin(), pcm.end());
  }
  starts.push_back(disc.size());
  std::vector<qm::test::DbTrack> entry;
  for (size_t t = 0; t < 3; ++t) {
    std::vector<uint8_t> pcm(starts[t + 1] - starts[t], 0);
    for (size_t b = 0; b < pcm.size(); ++b)
      if (starts[t] + b + 30 * 4 < disc.size()) pcm[b] = disc[starts[t] + b + 30 * 4];
    const auto sums = qm::test::ComputeReference(pcm, t == 0, t == 2);
    entry.push_back({6, sums.v2, sums.frame450});
  }
  m_server.Answer("/db/" + m_ids.ArPath(), {200, qm::test::DbEntry(m_ids, entry)});
  auto gate = std::make_shared<qm::test::ReadGate>(2, 0);
  m_observers.push_back(gate);
  CheckRows({1, 2, 3});
  bool firstWritten = false;
  RunJob([&] {
    if (gate->Holding() && QFile::exists(Out("TRACK1.WAV"))) {
      firstWritten = true;
      gate->Open();
    }
  });
  EXPECT_TRUE(firstWritten) << "track 1 was written while the reader waited before track 2";
  const QString log = ReadText(Out("Quillmere rip.log"));
  EXPECT_EQ(log.count("accurately ripped (confidence 6, v2; pressing offset +30)"), 3)
      << log.toStdString();
}

// Ripping track 2 again into a folder of the whole disc's rip merges the same way from both: the
// log and cue sheet keep the other tracks and mark track 2 as ripped again.
TEST_F(RipFaces, AReRipOfOneTrackMergesTheSameFromBoth) {
  m_server.Answer("/db/DriveOffsets.bin", {404, "none"});
  QString error;
  ASSERT_TRUE(settings::SaveDriveReadOffset(kModel, -30, &error)) << error.toStdString();
  const QString byWindow = QString::fromStdString(m_dir.File("re-ripped by the window"));
  const QString byTool = QString::fromStdString(m_dir.File("re-ripped by the tool"));
  for (const QString& folder : {byWindow, byTool}) {
    const QString failure = RipWithTool(folder);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  }
  m_out = byWindow;
  m_c.txtExtractPath->setText(m_out);
  CheckRows({2});
  RunJob();
  const QString failure = RipWithTool(byTool, {"-t", "2"});
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

  const QString windowLog = ReadText(byWindow + "/Quillmere rip.log");
  EXPECT_EQ(windowLog.count("\nTrack 0"), 3) << windowLog.toStdString();
  EXPECT_EQ(windowLog.count("Re-ripped:"), 1) << windowLog.toStdString();
  EXPECT_EQ(Comparable(windowLog).toStdString(),
            Comparable(ReadText(byTool + "/Quillmere rip.log")).toStdString());
  EXPECT_EQ(ReadText(byWindow + "/Quillmere rip.cue"), ReadText(byTool + "/Quillmere rip.cue"));
  EXPECT_FALSE(QFile::exists(byWindow + "/Quillmere rip (2).log"));
}

}  // namespace
}  // namespace qm::ripping::test
