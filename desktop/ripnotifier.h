// The desktop notification at the end of a rip (org.freedesktop.Notifications): what was
// ripped, the AccurateRip summary, and an "Open folder" action.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace qm::desktop {

// What a ripping job reports at its end.
struct RipEnd {
  QString album;  // empty when the disc names none
  int ripped = 0;
  int failed = 0;          // tracks that failed
  QStringList notWritten;  // the rip log or cue sheet not written: "rip log not written: <why>"
  bool cancelled = false;
  QString accurateRip;  // the AccurateRip summary of the job
  QString folder;
};

// "Ripping completed", "Ripping cancelled" or "Ripping failed".
QString NotificationSummary(const RipEnd& end);
// The album, the count of tracks and the AccurateRip summary, one a line, then what was not
// written.
QString NotificationBody(const RipEnd& end);

class RipNotifier : public QObject {
  Q_OBJECT

 public:
  // openFolder opens the job's folder when the user picks "Open folder".
  RipNotifier(QDBusConnection bus, std::function<void(const QString&)> openFolder,
              QObject* parent = nullptr);

  // Sends the notification; the answer comes later, the rip never waits for it.
  void Notify(const RipEnd& end);

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  QDBusConnection m_bus;
  std::function<void(const QString&)> m_openFolder;
  std::map<uint, QString> m_folders;  // notification id: the folder its action opens
};

}  // namespace qm::desktop
