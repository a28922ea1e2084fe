/*
 * Keeps one optional override in a function-local static; ScopedBuses fills and empties it, and
 * Program() returns a copy of it when set, else the standard buses.
 */
#include "desktopbuses.h"

#include <optional>

namespace qm::desktop {
namespace {

std::optional<DesktopBuses>& Override() {
  static std::optional<DesktopBuses> buses;
  return buses;
}

}  // namespace

DesktopBuses DesktopBuses::Program() {
  if (Override()) return *Override();
  return {QDBusConnection::sessionBus(), QDBusConnection::systemBus()};
}

ScopedBuses::ScopedBuses(DesktopBuses buses) {
  Override() = std::move(buses);
}

ScopedBuses::~ScopedBuses() {
  Override().reset();
}

}  // namespace qm::desktop
