// The window's ripping job proving its rip: each ripped row shows its AccurateRip result after
// Duration, the completion message stays as it was with the rip log named in its details.
#include <QFile>
#include <QTreeWidget>

#include "ardbfile.h"
#include "arreference.h"
#include "arserver.h"
#include "discids.h"
#include "ripfixture.h"
#include "trackrow.h"

namespace qm::ripping::test {
namespace {

constexpr int kColumn = cd::kAccurateRipColumn;

class ProofJob : public RipJobFixture {
 protected:
  void SetUp() override {
    RipJobFixture::SetUp();
    m_oldUrl = qgetenv("QUILLMERE_ACCURATERIP_URL");
    qputenv("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl().toUtf8());
    LoadDisc(qm::test::AudioDisc({0.6, 0.8, 0.7}));
    SelectMode(1);
  }
  void TearDown() override {
    qputenv("QUILLMERE_ACCURATERIP_URL", m_oldUrl);
    RipJobFixture::TearDown();
  }

  QString Column(int row) const { return m_c.lsTracks->topLevelItem(row)->text(kColumn); }

  qm::test::ArServer m_server;
  QByteArray m_oldUrl;
};

TEST_F(ProofJob, RowsShowTheirResultsAndTheBoxNamesTheLog) {
  // Tracks back to back from sector 0: the ids as the definition gives them.
  verify::DiscToc toc;
  uint32_t start = 0;
  for (int i = 0; i < 3; ++i) {
    toc.tracks.push_back({i + 1, start, false});
    start += m_disc.tracks[i].sectors;
  }
  toc.leadOut = start;
  const verify::DiscIds ids = verify::ComputeDiscIds(toc);
  const auto r1 = qm::test::ComputeReference(Pcm(0), true, false);
  const auto r3 = qm::test::ComputeReference(Pcm(2), false, true);
  m_server.Answer("/db/" + ids.ArPath(),
                  {200, qm::test::DbEntry(ids, {{12, r1.v2}, {3, 1}, {4, r3.v1 ^ 1}})});
  CheckRows({1, 3});
  RunJob();
  EXPECT_EQ(m_c.lsTracks->headerItem()->text(kColumn), "AccurateRip");
  EXPECT_EQ(Column(0), QStringLiteral("✓ 12"));
  EXPECT_EQ(Column(1), QString()) << "an unchecked row shows nothing";
  EXPECT_EQ(Column(2), QStringLiteral("✗"));
  ASSERT_FALSE(m_dialogs.boxes.empty());
  EXPECT_EQ(m_dialogs.boxes.back().text, CompletionFor(2));
  EXPECT_EQ(m_dialogs.boxes.back().caption, "Ripping Completed");
  const QString log = Out("Quillmere rip.log");
  EXPECT_TRUE(m_dialogs.boxes.back().details.contains(log))
      << m_dialogs.boxes.back().details.toStdString();
  EXPECT_TRUE(QFile::exists(log));
  EXPECT_TRUE(QFile::exists(Out("Quillmere rip.cue")));
}

TEST_F(ProofJob, NoDatabaseMeansNotVerifiedAndTheRipStands) {
  qputenv("QUILLMERE_ACCURATERIP_URL", "http://127.0.0.1:9/none/");
  CheckRows({2});
  RunJob();
  EXPECT_EQ(Column(1), QStringLiteral("not verified"));
  EXPECT_EQ(LastBox(), CompletionFor(1));
  EXPECT_TRUE(ReadWave(Out("TRACK2.WAV")).data == Pcm(1));
}

}  // namespace
}  // namespace qm::ripping::test
