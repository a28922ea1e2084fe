/*
 * Keeps a list of receivers and gives each posted event to at most one of them. Both engine
 * callbacks go through PostSyncEvent, which captures the event by value and queues Deliver on the
 * application object's thread. The list has no lock, so registering, unregistering and delivery
 * must all stay on that thread.
 */
#include "syncrelay.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <vector>

#include "playbacklog.h"

namespace qm::playback {
namespace {

// Touched on the UI thread only.
std::vector<SyncReceiver*>& Receivers() {
  static std::vector<SyncReceiver*> receivers;
  return receivers;
}

// Runs on the UI thread.
void Deliver(const SyncEvent& event) {
  // A copy: a receiver may open a message box whose event loop registers or removes receivers.
  const std::vector<SyncReceiver*> receivers = Receivers();
  for (SyncReceiver* receiver : receivers) {
    const auto& live = Receivers();
    // Membership is checked before the pointer is used, because a receiver no longer in the live
    // list may already be destroyed.
    if (std::find(live.begin(), live.end(), receiver) == live.end()) continue;
    if (receiver->CurrentStream() != event.channel) continue;
    receiver->OnSyncEvent(event);
    return;
  }
  qCDebug(lcPlayback) << "sync event for stream" << event.channel << "that is gone, dropped";
}

}  // namespace

void RegisterSyncReceiver(SyncReceiver* receiver) {
  Receivers().push_back(receiver);
}

void UnregisterSyncReceiver(SyncReceiver* receiver) {
  auto& receivers = Receivers();
  // Removes every entry for the pointer, so a receiver registered twice is gone after one call.
  receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
}

void PostSyncEvent(const SyncEvent& event) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    qCWarning(lcPlayback) << "sync event without an application, dropped";
    return;
  }
  QMetaObject::invokeMethod(
      app, [event] { Deliver(event); }, Qt::QueuedConnection);
}

void EndSyncProc(HSYNC, DWORD channel, DWORD, DWORD user) {
  PostSyncEvent({SyncEvent::Kind::End, channel, user});
}

void CDErrorSyncProc(HSYNC, DWORD channel, DWORD, DWORD) {
  PostSyncEvent({SyncEvent::Kind::CdError, channel, 0});
}

}  // namespace qm::playback
