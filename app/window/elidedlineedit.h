// A read-only text box whose text, when longer than the box, ends in "…" instead of being cut
// off mid-letter; the whole text is its tooltip. While it has the focus (to select and copy), it
// shows the text as any text box does.
#pragma once

#include <QLineEdit>
#include <QString>

namespace qm {

class ElidedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ElidedLineEdit(QWidget* parent = nullptr);

  // Sets the text, shown from its start, and the tooltip that gives it whole.
  void SetWholeText(const QString& text);
  // What the box shows while it has no focus.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace qm
