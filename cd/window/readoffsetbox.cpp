/*
 * Shows the read offset for the current drive's model and saves what the user enters. ShowDrive
 * looks first at the saved offsets, then at the drive list, and otherwise shows 0; the source line
 * names which one answered. m_model links the two directions: ShowDrive sets it, and Save files
 * the new value under it.
 */
#include "readoffsetbox.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "cdlog.h"
#include "driveoffsets.h"
#include "maincontrols.h"
#include "readoffsets.h"

namespace qm::cd {

namespace {

// The prefix alone decides: "/dev/sr0" counts as a drive, "/music/disc.cue" as an image.
bool IsPhysicalDrive(const QString& name) {
  return name.startsWith(QLatin1String("/dev/"));
}

}  // namespace

ReadOffsetBox::ReadOffsetBox(QWidget* panel)
    : QObject(panel),
      m_caption(new QLabel(panel)),
      m_box(new QSpinBox(panel)),
      m_source(new QLabel(panel)) {
  m_caption->setText(QStringLiteral("Read offset"));
  m_caption->setGeometry(Tw(3720), Tw(4590), Tw(1100), Tw(255));
  m_box->setObjectName(QStringLiteral("spnReadOffset"));
  m_box->setGeometry(Tw(4860), Tw(4530), Tw(1800), Tw(315));
  m_box->setRange(-kMaxSamples, kMaxSamples);
  m_box->setSuffix(QStringLiteral(" samples"));
  // Typing "-6" saves -6 once it is done, not "-" and then -6.
  m_box->setKeyboardTracking(false);
  m_caption->setBuddy(m_box);
  m_source->setObjectName(QStringLiteral("lblReadOffsetSource"));
  m_source->setGeometry(Tw(3720), Tw(4875), Tw(3780), Tw(255));
  connect(m_box, &QSpinBox::valueChanged, this, &ReadOffsetBox::Save);
  // Until a drive is shown, the box stands disabled at 0.
  ShowDrive({}, {});
}

void ReadOffsetBox::ShowDrive(const QString& name, const QString& model) {
  m_model = IsPhysicalDrive(name) ? model : QString();
  // Without the blocker, setValue would run Save, and an offset from the list would be stored as
  // the user's own and relabelled as saved.
  const QSignalBlocker quiet(m_box);
  m_box->setEnabled(!m_model.isEmpty());
  if (m_model.isEmpty()) {
    m_box->setValue(0);
    ShowSource(QStringLiteral("disc image"));
  } else if (const std::optional<int> saved = settings::SavedDriveReadOffset(m_model)) {
    m_box->setValue(*saved);
    ShowSource(QStringLiteral("saved for this drive"));
  } else if (const std::optional<int> listed =
                 verify::FindDriveOffset(verify::LoadDriveOffsets(false), m_model)) {
    m_box->setValue(*listed);
    ShowSource(QStringLiteral("from the AccurateRip drive list"));
  } else {
    m_box->setValue(0);
    ShowSource(QStringLiteral("none known: quillmere-rip offset find"));
  }
  m_box->setToolTip(m_model.isEmpty()
                        ? QStringLiteral("Disc images always read at offset 0")
                        : QStringLiteral("The read offset of every %1 drive").arg(m_model));
}

void ReadOffsetBox::Save(int samples) {
  QString error;
  if (m_model.isEmpty()) return;
  // The source line changes after a successful save only, so a failed one leaves the former source
  // on show.
  if (settings::SaveDriveReadOffset(m_model, samples, &error))
    ShowSource(QStringLiteral("saved for this drive"));
  else
    qCWarning(lcCd) << "read offset of" << m_model << "not saved:" << error;
}

void ReadOffsetBox::ShowSource(const QString& text) {
  m_source->setText(text);
  m_box->setAccessibleDescription(text);
}

}  // namespace qm::cd
