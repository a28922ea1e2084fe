// Every press has a visible effect or says why it has none, and nothing of a disc stays on show
// once the disc cannot be read.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bass.h"
#include "checkvalue.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Feedback = WindowTest;

constexpr int kBoxDoorOpen = 14;

// Compared as a whole with the box's text, so the line breaks and the key named here must match
// the program's wording exactly.
const QString kDoorLocked = QStringLiteral(
    "The drive's door is locked, so it cannot be opened.\r\n\r\nUnlock it first with the "
    "Unlock button (or the L key), then press Eject again.");

// With no selection to go by, Play must fall back to the first row and also select it, so that the
// list shows what is heard. The stream's length tells which track it is.
TEST_F(Feedback, PlayWithNoRowSelectedPlaysTheFirstTrack) {
  OpenWindow();
  ASSERT_EQ(RowTexts().size(), 3u);
  // A click on empty space below the rows leaves no row selected.
  C().lsTracks->clearSelection();
  ASSERT_EQ(C().lsTracks->selectedItems().size(), 0);
  Command("IDC_FS_Play");
  const DWORD channel = window->State().CurrentChannel;
  EXPECT_EQ(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(BASS_StreamGetLength(channel), ExpectedTrackPcm(disc, 0).size());
  EXPECT_EQ(SelectedRow(), 0);
}

// The steps share one window and build on each other, so their order counts. The last one leaves
// nothing ticked, which the final press relies on to get the warning.
TEST_F(Feedback, RipLooksDisabledUntilATrackIsTickedAndStillSaysWhyWhenPressed) {
  OpenWindow();
  ASSERT_EQ(RowTexts().size(), 3u);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool looksEnabled;
  };
  const Step steps[] = {
      {"nothing ticked", [] {}, false},
      {"one ticked", [this] { C().lsTracks->topLevelItem(1)->setCheckState(0, Qt::Checked); },
       true},
      {"unticked again", [this] { C().lsTracks->topLevelItem(1)->setCheckState(0, Qt::Unchecked); },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Three properties must change together: whenever the button looks disabled, its tip begins
    // with the instruction and its accessible description is not empty; once a track is ticked,
    // both are gone.
    EXPECT_EQ(SkinProperty("ripButton", "looksEnabled").toBool(), step.looksEnabled);
    EXPECT_EQ(SkinProperty("ripButton", "tip").toString().startsWith("Tick the tracks"),
              !step.looksEnabled);
    EXPECT_EQ(SkinProperty("ripButton", "accessibleDescription").toString().isEmpty(),
              step.looksEnabled);
  }
  // Pressed while it looks disabled, it still says what to do.
  Command("IDC_FS_ExtractBtn");
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{"No Tracks Selected. Please, Select tracks first"}));
}

// A refused Eject must explain itself and change nothing: the door box stays 0 and all three rows
// remain. After Unlock the same press works.
TEST_F(Feedback, EjectWhileTheDoorIsLockedSaysSoAndHowToUnlock) {
  OpenWindow();
  Command("IDC_FS_lock");
  Tick(2);
  // Asks BASS for the drive's real state, so the rest does not run on a lock that only the label
  // shows.
  ASSERT_TRUE(BASS_CD_DoorIsLocked(static_cast<DWORD>(window->State().CurrentDrive)));
  EXPECT_EQ(SkinProperty("lockText", "text").toString(), "Door locked");

  Command("IDC_FS_OpenFiles");
  Tick(2);
  ASSERT_EQ(BoxTexts(), std::vector<QString>{kDoorLocked});
  EXPECT_EQ(dialogs.boxes[0].caption, "Door locked");
  EXPECT_EQ(CheckValue(C().chkRWFlags[kBoxDoorOpen]), 0);
  EXPECT_EQ(RowTexts().size(), 3u);

  // Unlocked, Eject opens the door without a word.
  Command("IDC_FS_Unlock");
  Command("IDC_FS_OpenFiles");
  Tick(2);
  // The count is still the one from the refused press, since the boxes were not cleared in
  // between.
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(CheckValue(C().chkRWFlags[kBoxDoorOpen]), 1);
}

TEST_F(Feedback, AnOpenDoorLeavesNothingOfTheDiscOnShowAndTheBadgeSaysOpen) {
  OpenWindow();
  Tick(2);
  ASSERT_EQ(C().txtCDArtist->text(), "The Lantern Keepers");
  ASSERT_EQ(Variable("Album"), "Tidewater Songs");
  EXPECT_EQ(SkinProperty("lockText", "text").toString(), "Door unlocked");

  Command("IDC_FS_OpenFiles");
  // At once, before the poller's next look.
  EXPECT_EQ(C().txtCDArtist->text(), "");
  EXPECT_EQ(C().txtCDAlbum->text(), "");
  // The text fields above had to be empty with no tick at all; the skin's variables and the badge
  // are read after one.
  Tick(1);
  EXPECT_EQ(Variable("Artist"), "");
  EXPECT_EQ(Variable("Album"), "");
  EXPECT_EQ(SkinProperty("lockText", "text").toString(), "Door open");

  Command("IDC_FS_OpenFiles");
  Tick(3);
  EXPECT_EQ(C().txtCDArtist->text(), "The Lantern Keepers");
  EXPECT_EQ(Variable("Album"), "Tidewater Songs");
  EXPECT_EQ(SkinProperty("lockText", "text").toString(), "Door unlocked");
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Collects the program's warnings while it lives.
class WarningLog {
 public:
  // Qt takes a plain function pointer as its handler, so the lambda cannot capture this and
  // reaches the lines through the static pointer. That pointer is set first, because a message may
  // arrive as soon as the handler is installed. Only one log may live at a time.
  WarningLog() {
    s_lines = &m_lines;
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                           const QString& text) { s_lines->push_back(text); });
  }
  // The reverse order of the constructor: the old handler is back before the pointer is cleared,
  // so no later message goes through a null pointer.
  ~WarningLog() {
    qInstallMessageHandler(m_previous);
    s_lines = nullptr;
  }
  // Counts messages, not occurrences: a message that holds the part twice adds one.
  int Count(const char* part) const {
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [part](const QString& l) { return l.contains(QLatin1String(part)); }));
  }

 private:
  static inline std::vector<QString>* s_lines = nullptr;
  std::vector<QString> m_lines;
  QtMessageHandler m_previous;
};

TEST_F(Feedback, AnUnusableImageShowsNothingOfThePreviousDiscAndItsReasonIsLoggedOnce) {
  // A second image whose data file is missing.
  const FixtureImage broken = WriteFixture(dir.path(), "broken", Disc());
  // Only the data files go; the cue sheet stays, so the image can still be listed and chosen in
  // the drive box.
  for (const std::string& data : broken.dataFiles) std::remove(data.c_str());
  // Set before OpenWindow so that the new window finds both images, joined by a colon. It has to
  // stay in scope for the whole test.
  ScopedEnv images("QUILLMERE_DISC_IMAGES",
                   QByteArray::fromStdString(image.cuePath + ":" + broken.cuePath));
  OpenWindow();
  Tick(2);
  ASSERT_EQ(C().txtCDArtist->text(), "The Lantern Keepers");

  // Starts after the good disc is on show, so only messages from the switch onward are counted.
  WarningLog warnings;
  const int entry = C().cmbCDDrives->findText(QStringLiteral("broken"), Qt::MatchContains);
  // findText gives -1 when nothing matches, and setting that index would clear the selection
  // instead of choosing the broken image.
  ASSERT_GE(entry, 0);
  C().cmbCDDrives->setCurrentIndex(entry);
  // Far more ticks than the other tests use, so that a reason logged again on a later look would
  // raise the count above 1.
  Tick(40);
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_TRUE(C().lblNoTracks->text().startsWith("This disc image cannot be used: "));
  EXPECT_EQ(C().txtCDArtist->text(), "");
  EXPECT_EQ(C().txtCDAlbum->text(), "");
  EXPECT_EQ(Variable("Artist"), "");
  EXPECT_EQ(warnings.Count("disc image refused"), 1);
}

}  // namespace
}  // namespace qm::test
