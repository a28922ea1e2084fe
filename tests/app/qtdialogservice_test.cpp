// The folder and item choosers open at one size within the screen: a window manager draws no
// resize handle along their bottom edge.
#include "qtdialogservice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "choicepictures.h"
#include "discfixture.h"
#include "testimage.h"

namespace qm::test {
namespace {

struct Seen {
  bool found = false;
  bool fixed = false;
  bool grip = true;
  bool onScreen = false;
};

// Looks at the dialog that opens, then lets `answer` close it.
void WhenOpen(Seen& seen, const std::function<void(QDialog*)>& answer) {
  QTimer::singleShot(0, [&seen, answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen.found = true;
    seen.fixed = dialog->minimumSize() == dialog->maximumSize() && dialog->width() > 100;
    seen.grip = dialog->isSizeGripEnabled();
    seen.onScreen = dialog->screen()->availableGeometry().contains(dialog->geometry());
    answer(dialog);
  });
}

TEST(QtDialogService, TheChoosersOpenAtOneSizeOnTheScreenAndAnswer) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  const QStringList releases = {QStringLiteral("First pressing"), QStringLiteral("Remaster")};
  QtDialogService service;
  struct Case {
    const char* name;
    std::function<void(QDialog*)> answer;
    std::function<QString()> open;
    QString expected;
  };
  const Case cases[] = {
      {"folder chooser, cancelled", [](QDialog* d) { d->reject(); },
       [&] { return service.ChooseFolder(nullptr, QStringLiteral("Pick"), folder); }, QString()},
      {"folder chooser, chosen", [](QDialog* d) { d->accept(); },
       [&] { return service.ChooseFolder(nullptr, QStringLiteral("Pick"), folder); }, folder},
      {"release chooser, the second",
       [](QDialog* d) {
         static_cast<QInputDialog*>(d)->setTextValue(QStringLiteral("Remaster"));
         d->accept();
       },
       [&] {
         return QString::number(service.ChooseItem(nullptr, QStringLiteral("Which?"), releases));
       },
       QStringLiteral("1")},
      {"release chooser, cancelled", [](QDialog* d) { d->reject(); },
       [&] {
         return QString::number(service.ChooseItem(nullptr, QStringLiteral("Which?"), releases));
       },
       QStringLiteral("-1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    WhenOpen(seen, c.answer);
    const QString answer = c.open();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.fixed);
    EXPECT_FALSE(seen.grip);
    EXPECT_TRUE(seen.onScreen);
    EXPECT_EQ(QDir(answer).canonicalPath(), QDir(c.expected).canonicalPath())
        << answer.toStdString();
  }
}

QByteArray PngOf(QRgb colour) {
  return ImageBytes("PNG", {120, 120}, colour);
}

// The release chooser shows a picture beside each entry that has one: those there when it opens
// and those that come while it is open; an entry without one, or with bytes that are no picture,
// stays as it was. The answer is the entry chosen, as without pictures.
TEST(QtDialogService, TheItemChooserShowsThePicturesAsTheyCome) {
  // Entries wider than the prompt: the box sets the dialog's width.
  const QStringList releases = {
      QStringLiteral("Harbour Lights - The Quays (2004, GB, Tidewater / CD), first pressing"),
      QStringLiteral("Harbour Lights - The Quays (2011, GB, Tidewater / CD), remaster"),
      QStringLiteral("Harbour Lights - The Quays (2019, JP, Tidewater / SHM-CD), box set")};
  QtDialogService service;
  ChoicePictures pictures;
  pictures.SetPicture(0, PngOf(qRgb(200, 30, 30)));
  std::vector<bool> atOpen, later;
  bool fits = false;
  const auto icons = [](QComboBox* box) {
    std::vector<bool> shown;
    for (int i = 0; i < box->count(); ++i) shown.push_back(!box->itemIcon(i).isNull());
    return shown;
  };
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    atOpen = icons(box);
    pictures.SetPicture(2, PngOf(qRgb(30, 30, 200)));
    pictures.SetPicture(1, "<html>not a picture</html>");
    later = icons(box);
    dialog->layout()->activate();
    fits = box->width() >= box->sizeHint().width();
    dialog->setTextValue(releases[2]);
    dialog->accept();
  });
  EXPECT_EQ(service.ChooseItemWithPictures(nullptr, QStringLiteral("Which?"), releases, pictures),
            2);
  EXPECT_EQ(atOpen, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(later, (std::vector<bool>{true, false, true}));
  // The dialog grew with the pictures rather than cut the entries' texts.
  EXPECT_TRUE(fits);
}

}  // namespace
}  // namespace qm::test
