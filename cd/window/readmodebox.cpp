/*
 * Builds the read mode list and the speed box on the drive panel and keeps the saved settings in
 * step with them. The constructor fills the two controls, puts the saved values in them and
 * connects their change signals last, so a change made afterwards goes through SaveMode or
 * SaveSpeed into the settings. A failed save is logged, and the box keeps showing the new value.
 */
#include "readmodebox.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "cdlog.h"
#include "maincontrols.h"
#include "readmodesettings.h"

namespace qm::cd {

namespace {

// The entries, as the settings and quillmere-rip's --read-mode name them.
struct ModeEntry {
  const char* text;
  // Kept as the entry's item data: this word, not the list position, is what gets saved and looked
  // up again.
  const char* word;
};
// The first entry is also the fallback when the saved word matches none.
constexpr ModeEntry kModes[] = {
    {"Secure", "secure"}, {"Test & copy", "test-copy"}, {"Burst", "burst"}};

constexpr int kMaxSpeed = 100;

}  // namespace

ReadModeBox::ReadModeBox(QWidget* panel, QWidget* before)
    : QObject(panel),
      m_caption(new QLabel(panel)),
      m_mode(new QComboBox(panel)),
      m_speed(new QSpinBox(panel)) {
  m_caption->setText(QStringLiteral("Read mode"));
  m_caption->setGeometry(Tw(3720), Tw(4935), Tw(1100), Tw(255));
  m_mode->setObjectName(QStringLiteral("cboReadMode"));
  m_mode->setGeometry(Tw(4860), Tw(4875), Tw(1200), Tw(315));
  for (const ModeEntry& m : kModes)
    m_mode->addItem(QString::fromUtf8(m.text), QString::fromLatin1(m.word));
  m_mode->setToolTip(
      QStringLiteral("Secure: error correction, a track with suspicious positions read once more. "
                     "Test & copy: each track read twice, again until two reads agree. Burst: "
                     "each sector read once. Disc images are read once."));
  m_caption->setBuddy(m_mode);
  m_speed->setObjectName(QStringLiteral("spnReadSpeed"));
  m_speed->setGeometry(Tw(6120), Tw(4875), Tw(1380), Tw(315));
  // -1 leaves the speed to the drive; 0 asks for its fastest.
  m_speed->setRange(-1, kMaxSpeed);
  // Qt shows this text at the range's minimum, so it belongs to -1 and would move to another value
  // if the lower bound changed.
  m_speed->setSpecialValueText(QStringLiteral("drive's own"));
  m_speed->setSuffix(QStringLiteral("x"));
  m_speed->setKeyboardTracking(false);
  m_speed->setToolTip(QStringLiteral("Read speed (0: as fast as the drive can)"));
  {
    const QSignalBlocker quietMode(m_mode), quietSpeed(m_speed);
    const int saved = m_mode->findData(settings::SavedReadMode());
    m_mode->setCurrentIndex(saved >= 0 ? saved : 0);
    m_speed->setValue(settings::SavedReadSpeed().value_or(-1));
  }
  // Created after the window's other parts: placed in the Tab order by hand.
  QWidget::setTabOrder(before, m_mode);
  QWidget::setTabOrder(m_mode, m_speed);
  connect(m_mode, &QComboBox::currentIndexChanged, this, &ReadModeBox::SaveMode);
  connect(m_speed, &QSpinBox::valueChanged, this, &ReadModeBox::SaveSpeed);
}

void ReadModeBox::SaveMode(int entry) {
  if (!settings::SaveReadMode(m_mode->itemData(entry).toString()))
    qCWarning(lcCd) << "the read mode was not saved";
}

// Below zero is saved as no value, while 0 stays a real setting: -1 gives nullopt, 0 gives 0, 8
// gives 8.
void ReadModeBox::SaveSpeed(int speed) {
  if (!settings::SaveReadSpeed(speed < 0 ? std::nullopt : std::optional<int>(speed)))
    qCWarning(lcCd) << "the read speed was not saved";
}

}  // namespace qm::cd
