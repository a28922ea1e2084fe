/*
 * Shows the program's modal dialogs and turns what the user does in them into the caller's terms:
 * a DlgAnswer, a folder path or an entry's index. The simpler calls forward to a fuller one, so
 * the message boxes with and without details share one body, as do the item choosers with and
 * without pictures. Both kinds of chooser take their size from FixDialogSize before they run;
 * message boxes size themselves. UseQtDialogs has to run before the rest of the program gets these
 * dialogs as its default.
 */
#include "qtdialogservice.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "choicepictures.h"
#include "screenfit.h"

namespace qm {
namespace {

// The folder chooser opens at least this large, as far as the screen allows.
constexpr QSize kFolderChooserSize(620, 430);
// A picture beside a chooser's entry: large enough to tell one cover from another.
constexpr QSize kChoicePictureSize(48, 48);

QMessageBox::Icon ToQtIcon(DlgIcon icon) {
  switch (icon) {
    case DlgIcon::Information: return QMessageBox::Information;
    case DlgIcon::Exclamation: return QMessageBox::Warning;
    case DlgIcon::Critical: return QMessageBox::Critical;
    case DlgIcon::Question: return QMessageBox::Question;
    case DlgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// The steps run from weakest to strongest: the content's size, then `atLeast`, then the screen
// less the frame, then the content's minimum. With 640x400 available, the room is 624x360, so a
// wanted 620x430 becomes 620x360.
void FixDialogSize(QDialog& dialog, QSize atLeast) {
  dialog.setSizeGripEnabled(false);
  dialog.adjustSize();
  QSize size = dialog.size().expandedTo(atLeast);
  if (const QScreen* screen = dialog.screen())
    size = size.boundedTo(screen->availableGeometry().size() -
                          QSize(2 * kFrameSides, kFrameTop + kFrameSides));
  // The content's minimum has the last word, even over the screen's bound, so that controls are
  // not squeezed. A fixed size sets both the minimum and the maximum, which a later resize has to
  // lift first.
  dialog.setFixedSize(size.expandedTo(dialog.minimumSizeHint()));
}

DlgAnswer QtDialogService::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                      DlgIcon icon, DlgButtons buttons) {
  return MessageBoxWithDetails(owner, text, caption, icon, buttons, {});
}

DlgAnswer QtDialogService::MessageBoxWithDetails(QWidget* owner, const QString& text,
                                                 const QString& caption, DlgIcon icon,
                                                 DlgButtons buttons, const QString& details) {
  QMessageBox box(
      ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text,
      buttons == DlgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
  if (!details.isEmpty()) box.setDetailedText(details);
  const int result = box.exec();
  // An Ok box has one answer however it was closed. With Yes and No, whatever is not Yes counts as
  // No.
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  return result == QMessageBox::Yes ? DlgAnswer::Yes : DlgAnswer::No;
}

DlgAnswer QtDialogService::MessageBoxWithAction(QWidget* owner, const QString& text,
                                                const QString& caption, DlgIcon icon,
                                                const QString& details, const QString& action) {
  QMessageBox box(ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text, QMessageBox::Ok,
                  owner);
  if (!details.isEmpty()) box.setDetailedText(details);
  // The box owns the added button, so the pointer is good for the comparison below as long as
  // `box` lives.
  const QPushButton* chosen = box.addButton(action, QMessageBox::ActionRole);
  box.exec();
  // The button is compared because exec() returns an opaque value for a custom one. Yes means the
  // action was chosen; Ok covers the Ok button and a closed box.
  return box.clickedButton() == chosen ? DlgAnswer::Yes : DlgAnswer::Ok;
}

QString QtDialogService::ChooseFolder(QWidget* owner, const QString& prompt,
                                      const QString& startFolder) {
  // Qt's own chooser, so that it wears the program's style sheet like every other dialog.
  QFileDialog dialog(owner, prompt, startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // Sized after the options are set, since the measure has to come from Qt's own widgets and not
  // from a native dialog.
  FixDialogSize(dialog, kFolderChooserSize);
  // A cancelled chooser gives an empty string, which callers must tell from a folder.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool QtDialogService::OpenUrl(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

int QtDialogService::ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) {
  return Choose(owner, prompt, items, nullptr);
}

int QtDialogService::ChooseItemWithPictures(QWidget* owner, const QString& prompt,
                                            const QStringList& items,
                                            const ChoicePictures& pictures) {
  return Choose(owner, prompt, items, &pictures);
}

// Returns the chosen entry's index in `items`, or -1 when cancelled. The index is looked up by
// text, so equal entries give the first one's index: the third of "A", "B", "A" gives 0.
int QtDialogService::Choose(QWidget* owner, const QString& prompt, const QStringList& items,
                            const ChoicePictures* pictures) {
  QInputDialog dialog(owner);
  dialog.setWindowTitle(kAppTitle);
  dialog.setLabelText(prompt);
  dialog.setComboBoxItems(items);
  dialog.setComboBoxEditable(false);
  // The guard is needed because constFirst() must not be called on an empty list.
  if (!items.isEmpty()) dialog.setTextValue(items.constFirst());
  // Fixed before the pictures are added: ShowPictures takes the size set here as the least it may
  // grow from.
  FixDialogSize(dialog, {});
  if (pictures) ShowPictures(dialog, *pictures);
  if (dialog.exec() != QDialog::Accepted) return -1;
  return static_cast<int>(items.indexOf(dialog.textValue()));
}

// Shows the pictures already at hand, then each later one as PictureChanged reports it while the
// dialog runs.
void QtDialogService::ShowPictures(QDialog& dialog, const ChoicePictures& pictures) {
  auto* box = dialog.findChild<QComboBox*>();
  if (!box) return;
  // The box's size follows its entries, so that one grown by a picture asks for the room.
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The connection below keeps a copy of this lambda after the function has returned, so it holds
  // pointers by value and no references to locals.
  const auto show = [dialog = &dialog, box, pictures = &pictures](int item) {
    if (item < 0 || item >= box->count()) return;
    QImage image;
    // A picture Qt cannot read leaves the entry without one.
    if (!image.loadFromData(pictures->Picture(item))) return;
    // Set only once a picture has loaded, so a list without pictures keeps its usual row height.
    box->setIconSize(kChoicePictureSize);
    // The aspect ratio is kept within the 48x48 square: a 600x300 picture becomes 48x24.
    box->setItemIcon(item, QPixmap::fromImage(image.scaled(kChoicePictureSize, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
    // The entries grow by the picture: the dialog grows with them rather than cut their texts.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Passing the current size as the least means a new picture can widen or heighten the dialog
    // but not shrink it, unless the screen's bound does.
    FixDialogSize(*dialog, dialog->size());
  };
  for (int item = 0; item < box->count(); ++item) show(item);
  // With the dialog as context, the connection ends when the dialog is destroyed, so `show` cannot
  // run on a dead dialog or box.
  QObject::connect(&pictures, &ChoicePictures::PictureChanged, &dialog, show);
}

void UseQtDialogs() {
  // Static, so the registered pointer stays valid after this function returns, and a repeated call
  // registers the same object.
  static QtDialogService service;
  SetDefaultDialogService(&service);
}

}  // namespace qm
