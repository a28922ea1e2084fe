/*
 * Paints a text that is too long with an ellipsis while the box has no focus, and leaves the
 * painting to QLineEdit otherwise. ShownText fits the text to the width of TextRect, and
 * paintEvent draws the result in that same rectangle. The stored text stays whole, so selecting
 * and copying still get all of it.
 */
#include "elidedlineedit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qm {
namespace {

// QLineEdit keeps this many pixels between its frame's contents and its text.
constexpr int kTextMargin = 2;

}  // namespace

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

void ElidedLineEdit::SetWholeText(const QString& text) {
  setText(text);
  // setText leaves the cursor at the end, and QLineEdit would scroll a long text to show its tail.
  setCursorPosition(0);
  setToolTip(text);
}

QRect ElidedLineEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  return contents.marginsRemoved(textMargins()).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString ElidedLineEdit::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace qm
