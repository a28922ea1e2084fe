// The drive chooser's box. An entry too long for it (a disc image's whole path and the drive's
// description) keeps its file name and what follows; the folders before it give way in the
// middle: "/home/…/rips/Album.cue: Virtual drive (CUE image)".
#pragma once

#include <QComboBox>
#include <QString>

class QFontMetrics;

namespace qm {

// `text` as it fits in `width` pixels of `metrics`' font, shortened as above. Where even the file
// name and what follows do not fit, they show from the file name on, cut at the end.
QString ElideDriveEntry(const QString& text, const QFontMetrics& metrics, int width);

class DriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveComboBox(QWidget* parent = nullptr);

  // What the closed box shows of its current entry.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int FieldWidth() const;
};

}  // namespace qm
