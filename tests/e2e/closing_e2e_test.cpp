// Ending the program: a close asked for during a ripping job, and a window destroyed by the
// window system.
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>

#include "bass.h"
#include "frmripp.h"
#include "modfunctions.h"
#include "readgate.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Closing = WindowTest;

const QString kCancelQuestion =
    QStringLiteral("Are you sure that you want to cancel the ripping process?");

uint32_t LittleEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

TEST_F(Closing, ACloseDuringAJobAsksAndClosesAfterAShorterValidFileOrGoesOn) {
  struct Case {
    const char* name;
    bool fromSkin;  // the skin's close button, else the window manager's
    DlgAnswer answer;
    bool closed;
  };
  for (const Case& c : {Case{"window manager, yes: stop and close", false, DlgAnswer::Yes, true},
                        Case{"window manager, no: go on ripping", false, DlgAnswer::No, false},
                        Case{"skin, yes: stop and close", true, DlgAnswer::Yes, true},
                        Case{"skin, no: go on ripping", true, DlgAnswer::No, false}}) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    dialogs.boxes.clear();
    const QString out = QString::fromStdString(dir.File(c.name));
    C().txtExtractPath->setText(out);
    C().optExtractMode[1]->setChecked(true);  // WAV
    for (int row = 0; row < 3; ++row)
      C().lsTracks->topLevelItem(row)->setCheckState(0, Qt::Checked);
    dialogs.answers = {c.answer};
    // The close comes from the window system once the first track has been read from: the
    // reader waits in it meanwhile, and goes on after the close.
    const auto gate = std::make_shared<ReadGate>(1, 3);
    ripping::frmRipp::SetExtraObservers({gate});
    bool asked = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (asked || !window->Parts().RippingActive() || !gate->Holding()) return;
      // The dialog names the track once its file has taken its first block.
      const auto* dialog = window->findChild<ripping::frmRipp*>();
      if (!dialog || dialog->lblRip->text() != QStringLiteral("Ripping Track Number:1")) return;
      asked = true;
      // The job's dialog blocks nothing of the window: the skin takes the press.
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      EXPECT_TRUE(C().Flash->isEnabled());
      // The rest of the window waits for the job's end: its panels and the skin's other commands.
      EXPECT_FALSE(C().frMain->isEnabled());
      const DWORD ripping = window->State().CurrentChannel;
      Command("IDC_FS_Play");
      Command("IDC_FS_ShowSettings");
      EXPECT_EQ(window->State().CurrentChannel, ripping);
      EXPECT_EQ(Variable("PanelShown"), "");
      EXPECT_TRUE(SkinProperty("closeButton", "looksEnabled").toBool());
      EXPECT_FALSE(SkinProperty("playButton", "looksEnabled").toBool());
      if (c.fromSkin)
        Command("IDC_FS_Close");
      else
        window->close();
      gate->Open();
    });
    closer.start();
    Command("IDC_FS_ExtractBtn");
    closer.stop();
    ripping::frmRipp::SetExtraObservers({});
    ASSERT_TRUE(asked);

    ASSERT_GE(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, kCancelQuestion);
    EXPECT_EQ(dialogs.boxes[0].buttons, DlgButtons::YesNo);
    EXPECT_EQ(window->ShutDown(), c.closed);
    EXPECT_FALSE(window->Parts().RippingActive());
    const std::vector<uint8_t> first = ReadFileBytes((out + "/TRACK1.WAV").toStdString());
    ASSERT_GT(first.size(), 44u);
    // Valid either way: the header's sizes match what the file holds.
    EXPECT_EQ(LittleEndian32(first, 4), first.size() - 8);
    EXPECT_EQ(LittleEndian32(first, 40), first.size() - 44);
    const size_t full = ExpectedTrackPcm(disc, 0).size();
    if (c.closed) {
      EXPECT_LT(first.size() - 44, full);
      EXPECT_FALSE(QFile::exists(out + "/TRACK2.WAV"));
      // The program ends with the job: no completion box waits for an OK.
      EXPECT_EQ(dialogs.boxes.size(), 1u) << dialogs.boxes.back().text.toStdString();
    } else {
      EXPECT_EQ(first.size() - 44, full);
      EXPECT_TRUE(QFile::exists(out + "/TRACK3.WAV"));
      EXPECT_EQ(dialogs.boxes.back().text, "3 Tracks have been Ripped to " + out);
    }
    EXPECT_EQ(quitCalls, 0);
  }
}

// The question of a close that comes before the first track is open while the window's events go
// on, as a real box's are: the job waits for the answer instead of running under it.
TEST_F(Closing, AJobWaitsForTheAnswerToACloseAskedBeforeItsFirstTrack) {
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("early"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[1]->setChecked(true);
  for (int row = 0; row < 3; ++row) C().lsTracks->topLevelItem(row)->setCheckState(0, Qt::Checked);
  dialogs.answers = {DlgAnswer::Yes};
  dialogs.onBox = [](const RecordingDialogService::Box& box) {
    if (box.text != kCancelQuestion) return;
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  bool asked = false;
  QTimer closer;  // started before the job's own timer, so it comes first
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (asked || !window->Parts().RippingActive()) return;
    asked = true;
    window->close();
  });
  closer.start();
  Command("IDC_FS_ExtractBtn");
  closer.stop();
  dialogs.onBox = nullptr;
  ASSERT_TRUE(asked);
  EXPECT_EQ(BoxTexts(), std::vector<QString>{kCancelQuestion});
  EXPECT_FALSE(QFile::exists(out + "/TRACK1.WAV"));
  EXPECT_TRUE(window->ShutDown());
}

TEST_F(Closing, TheProgressBarIsFullWhenTheJobSaysItIsComplete) {
  OpenWindow();
  C().txtExtractPath->setText(QString::fromStdString(dir.File("full")));
  C().optExtractMode[1]->setChecked(true);
  C().lsTracks->topLevelItem(2)->setCheckState(0, Qt::Checked);
  int shown = -1;
  dialogs.onBox = [&shown](const RecordingDialogService::Box& box) {
    if (box.caption == QLatin1String("Ripping Completed"))
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("prgRipper")))
          shown = bar->value();
  };
  Command("IDC_FS_ExtractBtn");
  dialogs.onBox = nullptr;
  EXPECT_EQ(shown, 100);
}

// A DestroyNotify of the window, as the X server sends it when another program destroys it.
xcb_destroy_notify_event_t DestroyNotify(uint32_t window) {
  xcb_destroy_notify_event_t event{};
  event.response_type = XCB_DESTROY_NOTIFY;
  event.event = window;
  event.window = window;
  return event;
}

TEST_F(Closing, AWindowDestroyedFromOutsideShutsTheProgramDown) {
  OpenWindow();
  Command("IDC_FS_Play");
  ASSERT_TRUE(WaitUntil([this] { return Variable("PlayState") == QLatin1String("playing"); }));
  const DWORD channel = window->State().CurrentChannel;
  const auto id = static_cast<uint32_t>(window->winId());

  // Another window's end means nothing here.
  xcb_destroy_notify_event_t other = DestroyNotify(id + 1);
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &other, &result);
  EXPECT_FALSE(window->ShutDown());

  xcb_destroy_notify_event_t mine = DestroyNotify(id);
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &mine,
                                                                      &result));
  EXPECT_TRUE(window->ShutDown());
  EXPECT_EQ(quitCalls, 1);
  // The shut-down sequence stopped and freed the engine: nothing plays on.
  EXPECT_NE(BASS_ChannelIsActive(channel), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(Closing, AWindowLostDuringAJobStopsTheJobThenShutsDown) {
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("lost"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[1]->setChecked(true);
  for (int row = 0; row < 3; ++row) C().lsTracks->topLevelItem(row)->setCheckState(0, Qt::Checked);
  bool lost = false;
  QPointer<QMessageBox> open;
  QTimer loser;
  loser.setInterval(0);
  QObject::connect(&loser, &QTimer::timeout, [&] {
    if (lost || !window->Parts().RippingActive()) return;
    auto* job = window->findChild<ripping::frmRipp*>();
    if (!job) return;
    // A question of the job is open when the window goes.
    open = new QMessageBox(QMessageBox::Question, "Are you sure?", kCancelQuestion,
                           QMessageBox::Yes | QMessageBox::No, job);
    open->open();
    lost = true;
    window->WindowLost();
  });
  loser.start();
  Command("IDC_FS_ExtractBtn");
  loser.stop();
  ASSERT_TRUE(lost);
  // Nobody was asked: the job stopped at once and the program ended after it.
  for (const auto& box : dialogs.boxes) EXPECT_NE(box.text, kCancelQuestion);
  // Every box went with the window, the completion box never came.
  EXPECT_TRUE(!open || !open->isVisible());
  for (const auto& box : dialogs.boxes) EXPECT_NE(box.caption, "Ripping Completed");
  EXPECT_TRUE(window->ShutDown());
  EXPECT_EQ(quitCalls, 1);
  EXPECT_FALSE(QFile::exists(out + "/TRACK3.WAV"));
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// Ctrl-C, SIGTERM and SIGHUP during a job: the job stops without a question, its running track
// ends as a shorter valid file within 2 s, no further track starts, and the program ends.
class SignalDuringJob : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringJob, StopsTheJobWithinTwoSecondsThenShutsDown) {
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("signalled"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[1]->setChecked(true);
  for (int row = 0; row < 3; ++row) C().lsTracks->topLevelItem(row)->setCheckState(0, Qt::Checked);
  const auto gate = std::make_shared<ReadGate>(1, 3);
  ripping::frmRipp::SetExtraObservers({gate});
  QElapsedTimer sinceSignal;
  QTimer signaller;
  signaller.setInterval(0);
  QObject::connect(&signaller, &QTimer::timeout, [&] {
    const auto* dialog = window->findChild<ripping::frmRipp*>();
    if (sinceSignal.isValid() || !gate->Holding() || !dialog ||
        dialog->lblRip->text() != QStringLiteral("Ripping Track Number:1"))
      return;
    sinceSignal.start();
    window->EndOnSignal(GetParam());
    gate->Open();
  });
  signaller.start();
  Command("IDC_FS_ExtractBtn");
  signaller.stop();
  ripping::frmRipp::SetExtraObservers({});
  ASSERT_TRUE(sinceSignal.isValid());
  EXPECT_LT(sinceSignal.elapsed(), 2000);
  for (const auto& box : dialogs.boxes) EXPECT_NE(box.text, kCancelQuestion);
  EXPECT_TRUE(window->ShutDown());
  EXPECT_EQ(quitCalls, 1);
  const std::vector<uint8_t> first = ReadFileBytes((out + "/TRACK1.WAV").toStdString());
  ASSERT_GT(first.size(), 44u);
  EXPECT_EQ(LittleEndian32(first, 40), first.size() - 44);
  EXPECT_LT(first.size() - 44, ExpectedTrackPcm(disc, 0).size());
  EXPECT_FALSE(QFile::exists(out + "/TRACK2.WAV"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringJob, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "Interrupt"
                                              : info.param == SIGTERM ? "Terminate"
                                                                      : "HangUp");
                         });

}  // namespace
}  // namespace qm::test
