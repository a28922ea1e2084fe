/*
 * Draws drive entries so that they fit, in the closed box and in the open list alike. Both ways
 * end in ElideDriveEntry: paintEvent gives it the current text and the width of the style's edit
 * field, the delegate gives it a row's text and width. Only the painted text is shortened; the
 * items keep theirs whole.
 */
#include "drivecombobox.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace qm {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The open list's entries, shortened as the closed box's.
class DriveEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The item's text keeps a few pixels from each side of its row.
    constexpr int kMargins = 12;
    option->text =
        ElideDriveEntry(option->text, option->fontMetrics, option->rect.width() - kMargins);
  }
};

}  // namespace

QString ElideDriveEntry(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // The name ends where the description begins; its file name after its last "/".
  const qsizetype separator = text.indexOf(QLatin1String(": "));
  // The search runs backwards from the separator, so a slash in the description is not taken for
  // one of the path's. Without a ": " it starts at the end of the text.
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'), separator < 0 ? -1 : separator);
  const QString folders = text.left(slash + 1);
  const QString rest = text.mid(slash + 1);
  // With a width of 200 and a rest of 120 pixels, the folders get 80. They keep their last slash,
  // so the two pieces join as a path.
  const int room = width - metrics.horizontalAdvance(rest);
  if (!folders.isEmpty() && room >= metrics.horizontalAdvance(kEllipsis + QLatin1Char('/')))
    return metrics.elidedText(folders, Qt::ElideMiddle, room) + rest;
  // An entry without folders has lost nothing at its front, so no ellipsis leads it.
  const QString lead = folders.isEmpty() ? QString() : kEllipsis + QLatin1Char('/');
  return metrics.elidedText(lead + rest, Qt::ElideRight, width);
}

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new DriveEntryDelegate(this));
}

int DriveComboBox::FieldWidth() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
      .width();
}

QString DriveComboBox::ShownText() const {
  return ElideDriveEntry(currentText(), fontMetrics(), FieldWidth());
}

void DriveComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace qm
