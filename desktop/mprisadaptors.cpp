#include "mprisadaptors.h"

#include "desktoplog.h"
#include "mprisservice.h"

namespace qm::desktop {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void MprisRootAdaptor::Raise() {
  m_service->Player().Raise();
}

void MprisRootAdaptor::Quit() {
  m_service->Player().Quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {
  // Seeked leaves through the adaptor, as every signal of the interface must.
  setAutoRelaySignals(false);
}

QString MprisPlayerAdaptor::PlaybackStatus() const {
  return PlayStatusName(m_service->Player().State().status);
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
  return TrackMetadata(m_service->Player().State().track);
}

double MprisPlayerAdaptor::Volume() const {
  return m_service->Player().State().volume;
}

void MprisPlayerAdaptor::SetVolume(double volume) {
  m_service->Player().SetVolume(volume);
  m_service->Update();
}

qlonglong MprisPlayerAdaptor::Position() const {
  return m_service->Player().PositionUs();
}

bool MprisPlayerAdaptor::CanPlay() const {
  return m_service->Player().State().canPlay;
}

bool MprisPlayerAdaptor::CanPause() const {
  return m_service->Player().State().canPlay;
}

bool MprisPlayerAdaptor::CanSeek() const {
  return m_service->Player().State().canSeek;
}

void MprisPlayerAdaptor::Run(int command) {
  m_service->Player().Command(static_cast<MprisCommand>(command));
  m_service->Update();
}

void MprisPlayerAdaptor::Next() {
  Run(int(MprisCommand::Next));
}

void MprisPlayerAdaptor::Previous() {
  Run(int(MprisCommand::Previous));
}

void MprisPlayerAdaptor::Pause() {
  if (m_service->Player().State().status == PlayStatus::Playing) Run(int(MprisCommand::Pause));
}

void MprisPlayerAdaptor::Play() {
  // Play while playing would start the track again; the interface wants nothing to happen.
  if (m_service->Player().State().status != PlayStatus::Playing) Run(int(MprisCommand::Play));
}

void MprisPlayerAdaptor::PlayPause() {
  if (m_service->Player().State().status == PlayStatus::Playing)
    Run(int(MprisCommand::Pause));
  else
    Run(int(MprisCommand::Play));
}

void MprisPlayerAdaptor::Stop() {
  Run(int(MprisCommand::Stop));
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
  const MprisState state = m_service->Player().State();
  if (!state.canSeek) return;
  const qlonglong to = std::max<qlonglong>(0, Position() + offset);
  // A seek past the end goes on to the next track, as the interface asks.
  if (to > state.track.lengthUs) {
    Next();
    return;
  }
  m_service->Player().SetPositionUs(to);
  m_service->Update();
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  const MprisState state = m_service->Player().State();
  // A request for another track than the one heard is stale: the interface says to ignore it.
  if (!state.canSeek || trackId.path() != TrackId(state.track.number)) {
    qCInfo(lcDesktop) << "SetPosition for" << trackId.path() << "ignored: not the track heard";
    return;
  }
  if (position < 0 || position > state.track.lengthUs) return;
  m_service->Player().SetPositionUs(position);
  m_service->Update();
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
  // The player plays the disc in its drive; it opens nothing else.
  qCInfo(lcDesktop) << "OpenUri" << uri << "ignored: no URI scheme is supported";
}

}  // namespace qm::desktop
