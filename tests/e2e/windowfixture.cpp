/*
 * Builds a throwaway environment around a real main window and drives it from tests. The
 * constructor redirects the settings and state folders, writes the disc image and publishes its
 * path through the environment; OpenWindow then rereads the drives and creates the window.
 * Commands go in through the skin movie, poller ticks are raised by hand, and results are read
 * back from movie variables, skin items and controls. Apart from closing and the recorded boxes,
 * the helpers dereference the window, so OpenWindow must come first.
 */
#include "windowfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QTimer>
#include <QTreeWidget>

#include "bass.h"
#include "cregister.h"
#include "frmripp.h"
#include "maincontrols.h"
#include "moviehost.h"
#include "registry.h"
#include "settingvalues.h"
#include "waiting.h"

namespace qm::test {

// Keeps the name pointer without copying the text, so the name must outlive the object. m_had is
// needed because qgetenv gives an empty array both for an unset variable and for an empty one.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
  qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
  if (m_had)
    qputenv(m_name, m_old);
  else
    qunsetenv(m_name);
}

FixtureDisc WindowTest::Disc() {
  FixtureDisc d = AudioDisc({3.0, 2.0, 1.5});
  d.title = "Tidewater Songs";
  d.performer = "The Lantern Keepers";
  for (size_t i = 0; i < d.tracks.size(); ++i) {
    d.tracks[i].title = "Song " + std::to_string(i + 1);
    d.tracks[i].performer = "The Lantern Keepers";
  }
  return d;
}

WindowTest::WindowTest()
    : m_config("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config"))),
      m_state("XDG_STATE_HOME", QByteArray::fromStdString(dir.File("state"))),
      m_previousCurrentDir(QDir::currentPath()) {
  QDir().mkpath(QString::fromStdString(dir.File("program")));
  // The path variable can only be set now, once the image is written and its cue path known, hence
  // the unique_ptr.
  image = WriteFixture(dir.path(), "album", disc);
  m_images = std::make_unique<ScopedEnv>("QUILLMERE_DISC_IMAGES",
                                         QByteArray::fromStdString(image.cuePath));
  StopOnlineLookup();
  // The ripping dialog starts its job at once instead of a second after it opens.
  ripping::frmRipp::SetStartInterval(0);
}

void WindowTest::StopOnlineLookup() {
  settings::CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                       settings::kLookupOnlineValue, QStringLiteral("False"));
}

WindowTest::~WindowTest() {
  CloseWindow();
  // Withdrawn before the drives are reset, so that a later reading of the list does not find this
  // test's image.
  m_images.reset();
  BASS_CD_ResetDrives();
  QDir::setCurrent(m_previousCurrentDir);
}

frmMain& WindowTest::OpenWindow(bool chooseImage) {
  CloseWindow();
  // The drive list is read again, so that it holds this test's image.
  BASS_CD_ResetDrives();
  FrmMainOptions options;
  options.dataFolder = QStringLiteral(QM_SKIN_DIR);
  options.programFolder = QString::fromStdString(dir.File("program"));
  options.startSystemMove = [](QWindow*) { return true; };
  options.startSystemResize = [](QWindow*) { return true; };
  options.quit = [this] { ++quitCalls; };
  window = std::make_unique<frmMain>(options);
  EXPECT_TRUE(window->Create());
  QComboBox* chooser = window->Controls().cmbCDDrives;
  const int imageEntry = chooser->findText(QStringLiteral("album"), Qt::MatchContains);
  EXPECT_GE(imageEntry, 0);
  // findText gives -1 when nothing matches; the test is then already marked failed and the chooser
  // stays as it was.
  if (chooseImage && imageEntry >= 0) chooser->setCurrentIndex(imageEntry);
  return *window;
}

void WindowTest::CloseWindow() {
  if (!window) return;
  // Destroying the window alone would not send it a close event.
  window->close();
  window.reset();
}

void WindowTest::Command(const char* command) {
  window->Flash()->fsCommand(QString::fromLatin1(command), QString());
}

void WindowTest::Tick(int ticks) {
  // No time passes between ticks; the empty braces fill the private argument of Qt's timeout
  // signal.
  for (int i = 0; i < ticks; ++i) emit C().tmrPlaybackPosition->timeout({});
}

bool WindowTest::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  return qm::test::WaitWithEvents(done, std::chrono::milliseconds(timeoutMs), [this] { Tick(1); });
}

QString WindowTest::Variable(const char* name) const {
  return window->Flash()->Variable(QLatin1String(name));
}

QVariant WindowTest::SkinProperty(const char* item, const char* property) const {
  QQuickItem* root = window->Flash()->rootObject();
  QObject* found = root ? root->findChild<QObject*>(QLatin1String(item)) : nullptr;
  EXPECT_NE(found, nullptr) << item;
  // A missing item fails the test but returns an invalid QVariant, which reads as empty text or
  // false.
  return found ? found->property(property) : QVariant();
}

std::vector<QString> WindowTest::BoxTexts() const {
  std::vector<QString> texts;
  for (const auto& box : dialogs.boxes) texts.push_back(box.text);
  return texts;
}

std::vector<QString> WindowTest::RowTexts() const {
  std::vector<QString> rows;
  QTreeWidget* list = window->Controls().lsTracks;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows.push_back(list->topLevelItem(i)->text(0));
  return rows;
}

int WindowTest::SelectedRow() const {
  QTreeWidget* list = window->Controls().lsTracks;
  QTreeWidgetItem* current = list->currentItem();
  return current ? list->indexOfTopLevelItem(current) : -1;
}

}  // namespace qm::test
