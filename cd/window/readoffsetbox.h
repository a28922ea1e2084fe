// The drive panel's "Read offset" box: the read offset a rip of the current drive's model reads
// at, in samples, saved whenever the user changes it, and a line under it saying where the value
// came from: saved for the model, from the AccurateRip drive list (as a rip cached it; the
// window fetches nothing for the box), or none known. Disc images always read at offset 0, so
// for them the box shows 0 and cannot be changed.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QSpinBox;
class QWidget;

namespace qm::cd {

class ReadOffsetBox : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxSamples = 2000;

  // Places its caption and the box "spnReadOffset" on the drive panel.
  explicit ReadOffsetBox(QWidget* panel);

  // Shows the offset for the drive named `name` (a device path, or an image's path) whose model
  // is `model`.
  void ShowDrive(const QString& name, const QString& model);

 private:
  void Save(int samples);

  void ShowSource(const QString& text);

  QLabel* m_caption;
  QSpinBox* m_box;
  QLabel* m_source;  // "lblReadOffsetSource"
  QString m_model;   // the physical drive's model shown, "" for an image
};

}  // namespace qm::cd
