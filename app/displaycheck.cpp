/*
 * Replaces Qt's abort over a missing display with one line on stderr and exit status 1.
 * ExitUnlessDisplayNamed tests only the environment. DisplayStartGuard routes Qt's messages
 * through HoldingHandler, which queues the platform ones in g_held; a fatal message then makes it
 * report the cause and exit, otherwise the guard's destructor replays the queue. The queue and the
 * saved handler are shared by the whole file, so guards must not overlap.
 */
#include "displaycheck.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <mutex>
#include <vector>

namespace qm {

namespace {

struct HeldMessage {
  QtMsgType type;
  // An owned copy, because the category pointer in Qt's context need not outlive the handler call.
  QByteArray category;
  QString text;
};

std::mutex g_mutex;
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

[[noreturn]] void NeedDisplay(const QString& why) {
  const QString line = why.section(QLatin1Char('\n'), 0, 0).trimmed();
  std::fprintf(stderr, "quillmere needs a display: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  ::_exit(1);  // inside Qt's start-up: nothing of the program's own is there to clean up
}

bool IsPlatformMessage(const QMessageLogContext& context) {
  return context.category && QByteArray(context.category).startsWith("qt.qpa");
}

void HoldingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::lock_guard lock(g_mutex);
    // The platform's own words ("could not connect to display :1") say it best.
    for (const HeldMessage& held : g_held)
      if (held.type != QtDebugMsg && held.type != QtInfoMsg) NeedDisplay(held.text);
    // Reached when nothing of warning level or above was held, so the fatal text itself is the
    // best explanation.
    NeedDisplay(text);
  }
  if (IsPlatformMessage(context)) {
    std::lock_guard lock(g_mutex);
    g_held.push_back({type, QByteArray(context.category), text});
    return;
  }
  if (g_previous) g_previous(type, context, text);
}

}  // namespace

void ExitUnlessDisplayNamed() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return;
  NeedDisplay(QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set"));
}

DisplayStartGuard::DisplayStartGuard() {
  g_previous = qInstallMessageHandler(HoldingHandler);
}

DisplayStartGuard::~DisplayStartGuard() {
  // Restored before the replay, so the messages go to the earlier handler instead of being queued
  // again.
  qInstallMessageHandler(g_previous);
  std::vector<HeldMessage> held;
  {
    std::lock_guard lock(g_mutex);
    held.swap(g_held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace qm
