/*
 * Keeps a spin box for a drive model's read offset in step with the saved settings. ShowDrive
 * loads the stored value for a model, and a later change of the value runs Save, which writes it
 * back under that same model. An empty m_model, set for names outside /dev/, turns off both
 * loading and saving.
 */
#include "readoffsetbox.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "cdlog.h"
#include "maincontrols.h"
#include "readoffsets.h"

namespace qm::cd {

namespace {

bool IsPhysicalDrive(const QString& name) {
  return name.startsWith(QLatin1String("/dev/"));
}

}  // namespace

ReadOffsetBox::ReadOffsetBox(QWidget* panel)
    : QObject(panel), m_caption(new QLabel(panel)), m_box(new QSpinBox(panel)) {
  m_caption->setText(QStringLiteral("Read offset"));
  m_caption->setGeometry(Tw(3720), Tw(4590), Tw(1100), Tw(255));
  m_box->setObjectName(QStringLiteral("spnReadOffset"));
  m_box->setGeometry(Tw(4860), Tw(4530), Tw(1800), Tw(315));
  m_box->setRange(-kMaxSamples, kMaxSamples);
  m_box->setSuffix(QStringLiteral(" samples"));
  // Typing "-6" saves -6 once it is done, not "-" and then -6.
  m_box->setKeyboardTracking(false);
  m_caption->setBuddy(m_box);
  connect(m_box, &QSpinBox::valueChanged, this, &ReadOffsetBox::Save);
  ShowDrive({}, {});
}

void ReadOffsetBox::ShowDrive(const QString& name, const QString& model) {
  m_model = IsPhysicalDrive(name) ? model : QString();
  // Without the blocker, setValue would emit valueChanged and Save would write the value just
  // loaded straight back. A stored offset beyond kMaxSamples is shown clamped, and that clamped
  // value is not saved either.
  const QSignalBlocker quiet(m_box);
  m_box->setValue(m_model.isEmpty() ? 0 : settings::DriveReadOffset(m_model));
  m_box->setEnabled(!m_model.isEmpty());
  m_box->setToolTip(m_model.isEmpty()
                        ? QStringLiteral("Disc images always read at offset 0")
                        : QStringLiteral("The read offset of every %1 drive").arg(m_model));
}

void ReadOffsetBox::Save(int samples) {
  QString error;
  if (!m_model.isEmpty() && !settings::SaveDriveReadOffset(m_model, samples, &error))
    qCWarning(lcCd) << "read offset of" << m_model << "not saved:" << error;
}

}  // namespace qm::cd
