// The drive panel's "Read mode" and read speed boxes: how the window's rips read a drive
// (secure, test and copy, or burst) and at what speed, saved whenever the user changes them.
// Disc images are read once at their own pace whatever they say.
#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace qm::cd {

class ReadModeBox : public QObject {
  Q_OBJECT

 public:
  // Places its caption, "cboReadMode" and "spnReadSpeed" on the drive panel, showing what is
  // saved; Tab reaches them after `before`.
  ReadModeBox(QWidget* panel, QWidget* before);

 private:
  void SaveMode(int entry);
  void SaveSpeed(int speed);

  QLabel* m_caption;
  QComboBox* m_mode;
  QSpinBox* m_speed;
};

}  // namespace qm::cd
