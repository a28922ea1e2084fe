// The skin movie's host: a QQuickWidget that plays skin/Main.qml over the whole main window.
//
// The movie sees the program's variables through the context property `_root`, a
// QQmlPropertyMap keyed by the variables' own names (so "_root.VersionNo" reads the same in QML),
// and the host itself as `movie`, whose variableSet signal fires on every write, even of an
// unchanged value. The movie raises commands through its root object's signal fsCommand(command,
// args), which the host re-emits as FSCommand.
#pragma once

#include <QQmlPropertyMap>
#include <QQuickWidget>
#include <QString>
#include <utility>
#include <vector>

#include "movie.h"

namespace qm::skin {

// The host's class name, as the context-menu hook's window search finds it.
inline constexpr char kMovieHostName[] = "MacromediaFlashPlayerQuick";

// Chooses the software scene graph when nothing better is available (no GPU, offscreen or
// minimal platforms) unless QT_QUICK_BACKEND decides. Must run before the first Quick window.
void ChooseSceneGraphBackend();

class MovieHost : public QQuickWidget, public IMovie {
  Q_OBJECT
  // True while nobody can see the movie (the window minimised or covered): the movie stops its
  // animations, and variables written meanwhile reach it only when it wakes.
  Q_PROPERTY(bool asleep READ Asleep NOTIFY asleepChanged)

 public:
  explicit MovieHost(QWidget* parent = nullptr);
  ~MovieHost() override;

  // Loads the QML document at path into layer 0 (the only layer). False, with the document's
  // errors, when it cannot be loaded.
  bool LoadMovie(int layer, const QString& path, QString* error);
  // name is "_root.Name"; stores value under Name and emits variableSet(Name, value).
  void SetVariable(const QString& name, const QString& value) override;
  // The value last written under a variable's own name ("VersionNo"); empty when never written.
  QString Variable(const QString& key) const;

  bool Asleep() const { return m_asleep; }
  // Puts the movie to sleep or wakes it; waking hands over the variables written meanwhile,
  // the last value of each, in the order of their last writes.
  void SetAsleep(bool asleep);

  // The movie's controls that Tab reaches, in their order.
  std::vector<QQuickItem*> TabChain() const;

 protected:
  // Tab walks the movie's controls, then leaves the movie for the window's next control (and
  // Shift+Tab for the previous one) instead of wrapping round inside it.
  bool focusNextPrevChild(bool next) override;
  // Arriving by Tab lands on the movie's first control, by Shift+Tab on its last.
  void focusInEvent(QFocusEvent* event) override;

 public slots:
  // Called by the movie (or its fsCommand signal); re-emitted as FSCommand.
  void fsCommand(const QString& command, const QString& args);

 signals:
  void variableSet(const QString& name, const QString& value);
  void FSCommand(const QString& command, const QString& args);
  void asleepChanged();

 private:
  // A child of the QML engine: it goes only when the engine that reads it has gone.
  QQmlPropertyMap* m_variables = nullptr;
  bool m_asleep = false;
  std::vector<std::pair<QString, QString>> m_pending;  // key, value; held while asleep
};

}  // namespace qm::skin
