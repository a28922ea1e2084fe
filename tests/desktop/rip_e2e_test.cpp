// A rip of the real window keeps the machine awake while it runs, however it ends, and tells
// the user of its end when the window is not the one in front.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "bass.h"
#include "desktopwindow.h"
#include "fakeservices.h"
#include "frmripp.h"
#include "mainstate.h"
#include "readgate.h"

namespace qm::test {
namespace {

using RipOnTheDesktop = DesktopWindowTest;

enum class Ending { Completed, Cancelled, Failed };

TEST_F(RipOnTheDesktop, TheMachineStaysAwakeUntilTheJobEndsAndItsEndIsToldWhenBehind) {
  struct Case {
    const char* name;
    Ending ending;
    bool otherWindowInFront;  // the user went to another window during the job
    const char* summary;      // the notification's; empty: none is sent
  };
  for (const Case& c : {
           Case{"completed behind another window", Ending::Completed, true, "Ripping completed"},
           Case{"completed in front: no notification", Ending::Completed, false, ""},
           Case{"cancelled behind another window", Ending::Cancelled, true, "Ripping cancelled"},
           Case{"failed behind another window", Ending::Failed, true, "Ripping failed"},
       }) {
    SCOPED_TRACE(c.name);
    FakeLogind logind(services);
    FakeNotifications notifications(services);
    OpenWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    dialogs.boxes.clear();
    QString out = QString::fromStdString(dir.File(c.name));
    if (c.ending == Ending::Failed) {
      // A folder below a plain file can never be made: every track fails.
      QFile(out).open(QIODevice::WriteOnly);
      out += QStringLiteral("/below");
    }
    C().txtExtractPath->setText(out);
    C().optExtractMode[1]->setChecked(true);  // WAV
    C().lsTracks->topLevelItem(2)->setCheckState(0, Qt::Checked);
    dialogs.answers = {DlgAnswer::Yes};

    QWidget other;
    bool heldDuringJob = false;
    bool acted = false;
    // Once the job reads its first track, or shows its failure: is the lock held? And the user
    // goes away.
    const auto act = [&](bool jobRuns) {
      if (acted || !window->Parts().RippingActive() || !jobRuns) return;
      acted = true;
      heldDuringJob = logind.HeldCount() == 1;
      if (c.otherWindowInFront) {
        other.show();
        QApplication::setActiveWindow(&other);
      }
      if (c.ending == Ending::Cancelled)
        if (auto* job = window->findChild<ripping::frmRipp*>()) job->cmdStop->click();
    };
    // A failing job shows its error before it ends, and the question to cancel comes while the
    // job runs.
    dialogs.onBox = [&](const RecordingDialogService::Box& box) {
      if (box.text == QLatin1String("Are you sure that you want to cancel the ripping process?"))
        heldDuringJob = heldDuringJob && logind.HeldCount() == 1;
      act(true);
    };
    // The reader waits in the track's second block until the user has gone away.
    const auto gate = std::make_shared<test::ReadGate>(3, 2);
    ripping::frmRipp::SetExtraObservers({gate});
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      act(gate->Holding());
      if (acted) gate->Open();
    });
    probe.start();
    Command("IDC_FS_ExtractBtn");
    probe.stop();
    gate->Open();
    ripping::frmRipp::SetExtraObservers({});
    dialogs.onBox = nullptr;

    ASSERT_TRUE(acted);
    EXPECT_TRUE(heldDuringJob);
    ASSERT_EQ(logind.calls.size(), 1u);
    EXPECT_EQ(logind.calls.front(), "sleep:idle|Quillmere|Ripping a CD|block");
    EXPECT_EQ(logind.HeldCount(), 0u) << "released when the job ended";

    // The notification server has seen all that the program sent once it answers this.
    CallAndWait(program, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications", "GetCapabilities");
    if (!*c.summary) {
      EXPECT_TRUE(notifications.notes.empty());
    } else {
      ASSERT_EQ(notifications.notes.size(), 1u);
      const FakeNotifications::Note& note = notifications.notes.front();
      EXPECT_EQ(note.summary, c.summary);
      const QStringList lines = note.body.split('\n');
      ASSERT_GE(lines.size(), 2);
      EXPECT_EQ(lines[0], "Tidewater Songs");
      EXPECT_EQ(lines[1], c.ending == Ending::Failed      ? "0 tracks ripped, 1 failed"
                          : c.ending == Ending::Cancelled ? "0 tracks ripped"
                                                          : "1 track ripped");
      // The AccurateRip summary is the one the completion box gives.
      const auto completion =
          std::find_if(dialogs.boxes.begin(), dialogs.boxes.end(),
                       [](const auto& box) { return box.caption == "Ripping Completed"; });
      ASSERT_NE(completion, dialogs.boxes.end());
      // The AccurateRip summary comes third; a failed job then names what was not written.
      ASSERT_GE(lines.size(), 3);
      EXPECT_EQ(lines[2], completion->details.split('\n').first());
      if (c.ending == Ending::Failed) {
        EXPECT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines[3].startsWith("cue sheet not written: ")) << lines[3].toStdString();
        EXPECT_TRUE(lines[4].startsWith("rip log not written: ")) << lines[4].toStdString();
      } else {
        EXPECT_EQ(lines.size(), 3);
      }
    }
    CloseWindow();
  }
}

}  // namespace
}  // namespace qm::test
