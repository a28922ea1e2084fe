/*
 * Turns SIGINT, SIGTERM and SIGHUP into callbacks on the event loop: the handler writes the
 * signal's number as one byte to a pipe, and a socket notifier on the pipe's read end runs Read,
 * which hands each byte to the callback.
 */
#include "stopsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "applog.h"

namespace qm {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_writeEnd = -1;

void OnSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  if (g_writeEnd < 0) return;
  // A full pipe holds enough signals already.
  [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
  if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(lcApp) << "no pipe for the stop signals; they end the program at once";
    return;
  }
  m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::Read);
  // The write end is set before the handlers go in, so OnSignal finds the pipe ready from its
  // first run; the destructor undoes the two steps in reverse order.
  g_writeEnd = m_pipe[1];
  SetHandler(OnSignal);
}

StopSignals::~StopSignals() {
  SetHandler(SIG_DFL);
  g_writeEnd = -1;
  for (int fd : m_pipe)
    if (fd >= 0) ::close(fd);
}

void StopSignals::Read() {
  unsigned char number = 0;
  // The pipe is non-blocking: the loop drains it and ends when an empty pipe makes read return -1.
  while (::read(m_pipe[0], &number, 1) == 1) {
    qCInfo(lcApp) << "signal" << number << "received";
    if (m_onSignal) m_onSignal(number);
  }
}

}  // namespace qm
