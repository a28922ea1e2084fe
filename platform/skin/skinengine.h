// The window-skinning component: gives the registered panels and the track list the skin's look.
//
// The skin is a Qt style sheet. The calls keep the component's fixed order: SkinSetupA and
// SkinSetupB right after creation, then LoadSkinFile, SkinWindow for each panel, SkinListView and
// last ApplySkin. Each call returns false with a description when it cannot do its work; the
// caller treats that as a failure of the start-up step that made it.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

class QPalette;
class QWidget;

namespace qm::skin {

// Dynamic properties set on the skinned widgets, for the style sheet's selectors.
inline constexpr char kKindProperty[] = "skinKind";      // SkinWindow's kind, or "list"
inline constexpr char kSchemeProperty[] = "skinScheme";  // SkinSetupA's colour scheme

// The dark scheme's palette, for the windows that a style sheet does not reach.
QPalette DarkPalette();

class SkinEngine {
 public:
  SkinEngine();
  ~SkinEngine();
  SkinEngine(const SkinEngine&) = delete;
  SkinEngine& operator=(const SkinEngine&) = delete;

  // Colour scheme: 1 light, 2 dark.
  bool SkinSetupA(int scheme, QString* error);
  // Framed panels: 0 flat, 1 with the skin's rounded frame.
  bool SkinSetupB(int framed, QString* error);
  // Reads the style sheet; a missing or unreadable file fails.
  bool LoadSkinFile(const QString& path, QString* error);
  // Registers a panel; kind 1 is a settings panel, 2 the main track panel.
  bool SkinWindow(QWidget* window, int kind, QString* error);
  // Registers the track list; style 0 is the only list style.
  bool SkinListView(QWidget* list, int style, QString* error);
  // Applies the loaded style sheet to every registered widget.
  bool ApplySkin(QString* error);

  int Scheme() const { return m_scheme; }
  bool Framed() const { return m_framed; }
  const QString& StyleSheet() const { return m_styleSheet; }
  bool Applied() const { return m_applied; }

 private:
  struct Registered {
    QPointer<QWidget> widget;
    QString kind;
  };
  bool Register(QWidget* widget, const QString& kind, QString* error);

  int m_scheme = 2;
  bool m_framed = true;
  QString m_styleSheet;
  bool m_loaded = false;
  bool m_applied = false;
  std::vector<Registered> m_registered;
};

}  // namespace qm::skin
