#include "moviehost.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>

namespace qm::skin {
namespace {

Q_LOGGING_CATEGORY(lcMovie, "quillmere.skin.movie")

// The movie's variables, made before the movie loads so that its bindings see them from the
// first frame; a key added later would not re-evaluate an existing binding.
const char* const kKnownVariables[] = {
    "VersionNo", "lock", "lockFlag", "PlayEnabled", "PreviousEnabled", "NextEnabled",
    "BeginEnabled", "EndEnabled", "StopEnabled", "PauseEnabled", "ChangeStatus",
    // What the player does and what the window shows, beside the variables above.
    "PlayState", "TrackNumber", "TrackTitle", "PositionText", "LengthText", "Artist", "Album",
    "LevelLeft", "LevelRight", "PanelShown", "Unsaved", "TracksTicked", "Door", "Busy", "Cover"};

// "_root.lock" and "lock" both give "lock", while "_root." alone gives an empty key, which
// SetVariable refuses.
QString KeyOf(const QString& name) {
  static const QString kPrefix = QStringLiteral("_root.");
  return name.startsWith(kPrefix) ? name.mid(kPrefix.size()) : name;
}

// Goes from the cheapest test to the dearest: an explicit QT_QUICK_BACKEND leaves the choice to
// Qt, some platforms are settled by name, and only then is a real OpenGL context made to ask for
// its renderer. A probe that fails at any step means software.
bool WantsSoftware() {
  if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
      platform == QLatin1String("vnc"))
    return true;
  QOpenGLContext probe;
  if (!probe.create()) return true;
  // OpenGL drawn by the processor (Mesa's llvmpipe, as under Xvfb or without a GPU) costs far
  // more than Qt Quick's own software renderer for a 2D face, in time and in memory.
  QOffscreenSurface surface;
  // The surface takes the format the context really got, since makeCurrent needs the two to be
  // compatible.
  surface.setFormat(probe.format());
  surface.create();
  if (!probe.makeCurrent(&surface)) return true;
  // glGetString may return null; that becomes an empty name, which counts as software below. The
  // text is copied while the context is still current.
  const auto* renderer = reinterpret_cast<const char*>(probe.functions()->glGetString(GL_RENDERER));
  const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
  probe.doneCurrent();
  return name.isEmpty() || name.contains("llvmpipe") || name.contains("softpipe") ||
         name.contains("software") || name.contains("swrast");
}

}  // namespace

// Only the first call decides, so an early call at startup and the one from each MovieHost can
// coexist.
void ChooseSceneGraphBackend() {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  if (WantsSoftware()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

namespace {
// The scene graph must be chosen before the host's Quick window exists.
QWidget* AfterChoosingBackend(QWidget* parent) {
  // Runs while the base class argument is evaluated, hence before the QQuickWidget constructor
  // makes its window.
  ChooseSceneGraphBackend();
  return parent;
}
}  // namespace

MovieHost::MovieHost(QWidget* parent) : QQuickWidget(AfterChoosingBackend(parent)) {
  setObjectName(QLatin1String(kMovieHostName));
  m_variables = new QQmlPropertyMap(engine());
  for (const char* key : kKnownVariables) m_variables->insert(QLatin1String(key), QString());
  setResizeMode(QQuickWidget::SizeRootObjectToView);
  setClearColor(QColor(0x10, 0x12, 0x18));
  rootContext()->setContextProperty(QStringLiteral("_root"), m_variables);
  rootContext()->setContextProperty(QStringLiteral("movie"), this);
}

MovieHost::~MovieHost() = default;

bool MovieHost::LoadMovie(int layer, const QString& path, QString* error) {
  if (layer != 0) {
    if (error) *error = QStringLiteral("The movie has only layer 0, not %1").arg(layer);
    return false;
  }
  if (!QFileInfo::exists(path)) {
    if (error) *error = QStringLiteral("File not found: %1").arg(path);
    return false;
  }
  setSource(QUrl::fromLocalFile(path));
  // A local file is loaded within setSource, so the outcome can be read at once. The root object
  // is checked as well, because without one there is nothing to show or connect.
  if (status() == QQuickWidget::Error || !rootObject()) {
    QStringList texts;
    for (const QQmlError& e : errors()) texts << e.toString();
    if (error) *error = QStringLiteral("Cannot load the movie %1: %2").arg(path, texts.join(u"; "));
    return false;
  }
  // A document without the signal still plays; it calls movie.fsCommand() itself.
  if (rootObject()->metaObject()->indexOfSignal("fsCommand(QString,QString)") >= 0)
    connect(rootObject(), SIGNAL(fsCommand(QString, QString)), this,
            SLOT(fsCommand(QString, QString)));
  return true;
}

void MovieHost::SetVariable(const QString& name, const QString& value) {
  const QString key = KeyOf(name);
  if (key.isEmpty()) {
    qCWarning(lcMovie) << "movie variable without a name:" << name;
    return;
  }
  if (m_asleep) {
    // Dropping the key's older write before appending keeps one entry per key, placed by its last
    // write: lock=1, Busy=1, lock=2 leaves Busy=1, lock=2.
    std::erase_if(m_pending, [&key](const auto& write) { return write.first == key; });
    m_pending.emplace_back(key, value);
    return;
  }
  // The map is updated before the signal, so a handler that reads the variable finds the new
  // value.
  m_variables->insert(key, value);
  emit variableSet(key, value);
}

QString MovieHost::Variable(const QString& key) const {
  // A queued value is newer than the one in the map, so it wins; an unknown key ends up as an
  // empty string.
  for (const auto& [pendingKey, value] : m_pending)
    if (pendingKey == key) return value;
  return m_variables->value(key).toString();
}

void MovieHost::SetAsleep(bool asleep) {
  if (asleep == m_asleep) return;
  m_asleep = asleep;
  if (!asleep) {
    // The queue is moved out and m_asleep is already false, so a handler that calls SetVariable
    // during the replay writes straight to the map and does not disturb this loop. asleepChanged
    // comes last, when the movie's variables are up to date.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& [key, value] : pending) {
      m_variables->insert(key, value);
      emit variableSet(key, value);
    }
  }
  emit asleepChanged();
}

void MovieHost::fsCommand(const QString& command, const QString& args) {
  emit FSCommand(command, args);
}

std::vector<QQuickItem*> MovieHost::TabChain() const {
  std::vector<QQuickItem*> chain;
  QQuickItem* root = rootObject();
  if (!root) return chain;
  for (QQuickItem* item = root->nextItemInFocusChain(true); item && item != root;
       item = item->nextItemInFocusChain(true)) {
    // The walk normally ends on returning to the root; this stops it when the focus chain circles
    // without passing the root again.
    if (std::find(chain.begin(), chain.end(), item) != chain.end()) break;
    chain.push_back(item);
  }
  return chain;
}

bool MovieHost::focusNextPrevChild(bool next) {
  const std::vector<QQuickItem*> chain = TabChain();
  QQuickItem* current = quickWindow() ? quickWindow()->activeFocusItem() : nullptr;
  const auto at = std::find(chain.begin(), chain.end(), current);
  const bool atEdge =
      chain.empty() || at == chain.end() || (next ? at + 1 == chain.end() : at == chain.begin());
  if (atEdge) {
    // Leaving: the movie keeps no focused control behind, so its keys stay the window's.
    if (QQuickItem* root = rootObject()) root->forceActiveFocus(Qt::OtherFocusReason);
    // Past QQuickWidget's own, which would keep the focus inside the scene.
    return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call)
  }
  (*(next ? at + 1 : at - 1))->forceActiveFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MovieHost::focusInEvent(QFocusEvent* event) {
  QQuickWidget::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason;
  // Focus gained by a click or by window activation leaves the movie's own focused item as it was.
  if (!tab && event->reason() != Qt::BacktabFocusReason) return;
  const std::vector<QQuickItem*> chain = TabChain();
  if (!chain.empty()) (tab ? chain.front() : chain.back())->forceActiveFocus(event->reason());
}

}  // namespace qm::skin
