// The drive panel's "Read offset" box: a physical drive's model offset shown and saved on every
// change, disc images at 0 and unchangeable.
#include "readoffsetbox.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "cdpanelfixture.h"
#include "readoffsets.h"

namespace qm::cd::test {
namespace {

using qm::test::AudioDisc;

// Each test gets an empty settings store of its own.
class ReadOffsetBoxTest : public CdPanelTest {
 protected:
  void SetUp() override {
    CdPanelTest::SetUp();
    ASSERT_TRUE(m_store.isValid());
    m_savedHome = qgetenv("XDG_CONFIG_HOME");
    m_savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_store.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_store.path() + "/cache"));
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", m_savedHome);
    qputenv("XDG_CACHE_HOME", m_savedCache);
    CdPanelTest::TearDown();
  }

  QSpinBox* Box(QWidget* panel) const {
    return panel->findChild<QSpinBox*>(QStringLiteral("spnReadOffset"));
  }
  static void Save(const char* model, int samples) {
    QString error;
    ASSERT_TRUE(settings::SaveDriveReadOffset(QString::fromLatin1(model), samples, &error))
        << error.toStdString();
  }
  static int Saved(const char* model) {
    return settings::DriveReadOffset(QString::fromLatin1(model));
  }

  // The drive list as a rip would have cached it: one 69-byte record per model (offset 16-bit
  // little-endian, the name in 32 bytes padded with zeros, the rest not read).
  void CacheDriveList(const char* name, int16_t offset) const {
    QByteArray record(69, '\0');
    record[0] = char(offset & 0xFF);
    record[1] = char((offset >> 8) & 0xFF);
    const QByteArray text(name);
    record.replace(2, text.size(), text);
    ASSERT_TRUE(QDir().mkpath(m_store.path() + "/cache/Quillmere"));
    QFile file(m_store.path() + "/cache/Quillmere/DriveOffsets.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(record), 69);
  }

  QTemporaryDir m_store;
  QByteArray m_savedHome, m_savedCache;
};

// The line under the box says where its value came from; a change the user makes is saved.
TEST_F(ReadOffsetBoxTest, TheBoxSaysWhereItsValueCameFrom) {
  CacheDriveList("LISTED - DRIVE 9", -472);
  Save("Saved Model", 12);
  const struct Case {
    const char* name;
    const char* model;
    int value;
    const char* source;
  } cases[] = {
      {"/dev/sr0", "Saved Model", 12, "saved for this drive"},
      {"/dev/sr0", "LISTED DRIVE 9", -472, "from the AccurateRip drive list"},
      {"/dev/sr0", "Nobody Knows Me", 0, "none known: quillmere-rip offset find"},
      {"/tmp/disc.cue", "Saved Model", 0, "disc image"},
  };
  QWidget panel;
  ReadOffsetBox offset(&panel);
  QSpinBox* box = Box(&panel);
  auto* source = panel.findChild<QLabel*>(QStringLiteral("lblReadOffsetSource"));
  ASSERT_NE(source, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    offset.ShowDrive(QString::fromLatin1(c.name), QString::fromLatin1(c.model));
    EXPECT_EQ(box->value(), c.value);
    EXPECT_EQ(source->text(), QString::fromLatin1(c.source));
    EXPECT_LE(source->fontMetrics().horizontalAdvance(source->text()), source->width())
        << "the whole line shows";
  }
  // Showing the list's value saves nothing; changing it saves it for the model.
  offset.ShowDrive(QStringLiteral("/dev/sr0"), QStringLiteral("LISTED DRIVE 9"));
  EXPECT_FALSE(settings::SavedDriveReadOffset(QStringLiteral("LISTED DRIVE 9")));
  box->setValue(-470);
  EXPECT_EQ(Saved("LISTED DRIVE 9"), -470);
  EXPECT_EQ(source->text(), QStringLiteral("saved for this drive"));
}

TEST_F(ReadOffsetBoxTest, APhysicalDriveShowsItsModelsOffsetAndSavesEachChange) {
  QWidget panel;
  ReadOffsetBox offset(&panel);
  QSpinBox* box = Box(&panel);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->minimum(), -2000);
  EXPECT_EQ(box->maximum(), 2000);
  Save("Maker Model X", 667);

  offset.ShowDrive(QStringLiteral("/dev/sr7"), QStringLiteral("Maker Model X"));
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->value(), 667);
  EXPECT_EQ(Saved("Maker Model X"), 667) << "showing saves nothing";

  box->setValue(-6);
  EXPECT_EQ(Saved("Maker Model X"), -6);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(Saved("Maker Model X"), -5);
  box->setValue(5000);
  EXPECT_EQ(Saved("Maker Model X"), 2000);

  // Another model has its own offset; the first keeps its own.
  offset.ShowDrive(QStringLiteral("/dev/sr8"), QStringLiteral("Other Model"));
  EXPECT_EQ(box->value(), 0);
  box->setValue(30);
  EXPECT_EQ(Saved("Other Model"), 30);
  offset.ShowDrive(QStringLiteral("/dev/sr7"), QStringLiteral("Maker Model X"));
  EXPECT_EQ(box->value(), 2000);
}

TEST_F(ReadOffsetBoxTest, DiscImagesReadAtZeroAndSaveNothing) {
  // Even a value saved under an image's description is not used.
  Save("Virtual drive (CUE image)", 48);
  const int32_t drive = AddDisc("disc", AudioDisc({1, 1}));
  ASSERT_TRUE(m_panel.EnumerateDrives(nullptr));
  ASSERT_TRUE(m_panel.SelectDriveNamed(QString::fromUtf8(BASS_CD_GetDriveName(DWORD(drive)))));
  ASSERT_EQ(m_state.CurrentDrive, drive);
  QSpinBox* box = Box(m_controls.frCDInfo);
  ASSERT_NE(box, nullptr) << "the drive panel shows the box";
  EXPECT_FALSE(box->isEnabled());
  EXPECT_EQ(box->value(), 0);
  box->setValue(12);
  EXPECT_EQ(Saved("Virtual drive (CUE image)"), 48);
  EXPECT_TRUE(m_dialogs.boxes.empty());
}

}  // namespace
}  // namespace qm::cd::test
