// The window with long texts and many tracks: a taller window shows more of the list, long names
// keep the part that tells them apart and give the whole in a tooltip, and the help window opens
// whole on the screen.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>
#include <memory>

#include "controlfactory.h"
#include "drivecombobox.h"
#include "elidedlineedit.h"
#include "moviehost.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

const char kLongArtist[] =
    "The Extraordinarily Long-Named Philharmonic Orchestra and Chorus of the Northern Coast";
const char kLongAlbum[] =
    "Twenty Short Pieces for a Very Long Evening, Recorded Live at the Lantern Hall";

// Twenty tracks with long disc texts, in a folder deep enough for the chooser to elide.
class Fit : public WindowTest {
 protected:
  Fit() {
    FixtureDisc twenty = AudioDisc(std::vector<double>(20, 0.5));
    twenty.performer = kLongArtist;
    twenty.title = kLongAlbum;
    const std::string folder =
        dir.File("a rather long folder of ripped discs/and another folder inside it/2026");
    QDir().mkpath(QString::fromStdString(folder));
    disc = twenty;
    image = WriteFixture(folder, "album of twenty pieces", disc);
    m_longImages = std::make_unique<ScopedEnv>("QUILLMERE_DISC_IMAGES",
                                               QByteArray::fromStdString(image.cuePath));
  }

  // Rows of the track list that show their whole height.
  int VisibleRows() const {
    QTreeWidget* list = window->Controls().lsTracks;
    list->doItemsLayout();  // as a paint would
    const QRect shown = list->viewport()->rect();
    int rows = 0;
    std::cerr << "viewport " << shown.width() << "x" << shown.height() << " first "
              << list->visualItemRect(list->topLevelItem(0)).y() << ","
              << list->visualItemRect(list->topLevelItem(0)).height() << "\n";
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QRect row = list->visualItemRect(list->topLevelItem(i));
      if (row.top() >= shown.top() && row.bottom() <= shown.bottom()) ++rows;
    }
    return rows;
  }

 private:
  std::unique_ptr<ScopedEnv> m_longImages;
};

TEST_F(Fit, ATallerWindowShowsMoreRowsAndKeepsThePanelsPlaces) {
  OpenWindow();
  window->ShowCentred();
  Command("IDC_FS_ShowExtract");
  ASSERT_EQ(RowTexts().size(), 20u);
  const int designRows = VisibleRows();
  EXPECT_GE(designRows, 5);
  EXPECT_LE(designRows, 7);
  struct Case {
    QSize asked;
    int height;  // what the window takes
    int moreRows;
  };
  // Only taller: never narrower or wider, never below the design's size.
  for (const Case& c : {Case{{700, 803}, 803, 9}, Case{{900, 703}, 703, 4},
                        Case{{600, 500}, 603, 0}, Case{{700, 603}, 603, 0}}) {
    SCOPED_TRACE(c.height);
    window->resize(c.asked);
    QCoreApplication::processEvents();
    const int extra = c.height - 603;
    EXPECT_EQ(window->size(), QSize(700, c.height));
    EXPECT_EQ(window->Flash()->size(), window->size());
    EXPECT_EQ(SkinProperty("deck", "y").toDouble(), c.height - 60.0);
    EXPECT_EQ(C().frMain->geometry(), QRect(180, 235, Tw(7605), Tw(4500) + extra));
    for (QGroupBox* panel : {C().frCDInfo, C().frFileFormat, C().frGeneralOptions})
      EXPECT_EQ(panel->geometry().topLeft(), QPoint(180, 180)) << panel->objectName().toStdString();
    EXPECT_EQ(C().lsTracks->height(), Tw(2415) + extra);
    EXPECT_EQ(C().lblLookup->y(), Tw(4260) + extra);
    EXPECT_GE(VisibleRows(), designRows + c.moreRows);
    if (c.moreRows == 0) {
      EXPECT_EQ(VisibleRows(), designRows);
    }
  }
}

TEST_F(Fit, LongNamesKeepWhatTellsThemApartAndShowWholeInTheirTooltips) {
  OpenWindow();
  window->ShowCentred();
  Command("IDC_FS_ShowExtract");
  // The artist and album end in "…" and keep their start; the boxes still hold them whole.
  for (QLineEdit* box : {C().txtCDArtist, C().txtCDAlbum}) {
    SCOPED_TRACE(box->objectName().toStdString());
    auto* elided = qobject_cast<ElidedLineEdit*>(box);
    ASSERT_NE(elided, nullptr);
    const QString whole =
        box == C().txtCDArtist ? QString::fromUtf8(kLongArtist) : QString::fromUtf8(kLongAlbum);
    EXPECT_EQ(box->text(), whole);
    EXPECT_EQ(box->toolTip(), whole);
    const QString shown = elided->ShownText();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
  }
  // The drive chooser keeps the image's file name and the drive's description.
  Command("IDC_FS_CD Drive");
  auto* chooser = qobject_cast<DriveComboBox*>(C().cmbCDDrives);
  ASSERT_NE(chooser, nullptr);
  const QString whole = chooser->currentText();
  ASSERT_TRUE(whole.contains(QString::fromStdString(image.cuePath))) << whole.toStdString();
  const QString fileOn = whole.mid(whole.indexOf(QStringLiteral("album of twenty pieces.cue")));
  const QString shown = chooser->ShownText();
  EXPECT_NE(shown, whole);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/") + fileOn)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("\u2026"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(whole.left(3))) << shown.toStdString();
  EXPECT_EQ(chooser->toolTip(), whole);
}

TEST_F(Fit, TheHelpWindowOpensWholeOnTheScreen) {
  OpenWindow();
  window->ShowCentred();
  dialogs.openUrlResult = false;
  Command("IDC_FS_Help");
  QWidget* help = window->HelpWindow();
  ASSERT_NE(help, nullptr);
  const QRect screen = help->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(help->geometry()))
      << help->geometry().x() << "," << help->geometry().y() << " " << help->width() << "x"
      << help->height() << " on " << screen.width() << "x" << screen.height();
  EXPECT_GE(help->width(), 400);
}

}  // namespace
}  // namespace qm::test
