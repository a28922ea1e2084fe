/*
 * Drives a real extraction job over a generated disc image and captures what it does, so that
 * tests can compare the outcome. SetUp builds the window's controls and panels, LoadDisc then
 * registers an image as the current drive and fills the track rows, and RunJob hands all of these
 * to a job. Meanwhile the link-time wrappers note tags and encoder arguments in one shared log
 * before passing each call on to the engine.
 */
#include "ripfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "bass.h"
#include "extraction.h"
#include "frmripp.h"
#include "ripjob.h"

extern "C" {
// With the linker's wrap option, calls to the plain name land in the __wrap_ function and the
// __real_ name reaches the engine; C linkage keeps the names unmangled so that they match.
BOOL __real_BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* tag, const char* text);
HENCODE __real_BASS_Encode_StartArgv(DWORD handle, const char* const* argv, DWORD flags,
                                     ENCODEPROC* proc, void* user);

namespace {
std::mutex g_callsMutex;
}

BOOL __wrap_BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* tag, const char* text) {
  std::lock_guard lock(g_callsMutex);
  // A std::string must not be built from a null pointer, so null is logged as "(null)"; the engine
  // still receives the original pointers.
  qm::ripping::test::Calls().tags.emplace_back(tag ? tag : "(null)", text ? text : "(null)");
  return __real_BASS_WMA_EncodeSetTag(handle, tag, text);
}

HENCODE __wrap_BASS_Encode_StartArgv(DWORD handle, const char* const* argv, DWORD flags,
                                     ENCODEPROC* proc, void* user) {
  std::vector<std::string> args;
  for (const char* const* a = argv; a && *a; ++a) args.emplace_back(*a);
  {
    // Held for the push alone, so EncoderStarts on another thread does not wait while the engine
    // starts the process.
    std::lock_guard lock(g_callsMutex);
    qm::ripping::test::Calls().encoderArgv.push_back(args);
  }
  return __real_BASS_Encode_StartArgv(handle, argv, flags, proc, user);
}
}

namespace qm::ripping::test {

EngineCallLog& Calls() {
  static EngineCallLog log;
  return log;
}

size_t EncoderStarts() {
  std::lock_guard lock(g_callsMutex);
  return Calls().encoderArgv.size();
}

WaveParts ReadWave(const QString& path) {
  const std::vector<uint8_t> b = qm::test::ReadFileBytes(path.toStdString());
  WaveParts w;
  if (b.size() < 44) return w;
  auto u32 = [&](size_t at) {
    // Little-endian: the bytes 44 AC 00 00 give 0xAC44, which is 44100. The casts come before the
    // shifts because a high byte moved 24 places would not fit in an int.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
  w.riffSize = u32(4);
  w.formatTag = u16(20);
  w.channels = u16(22);
  w.sampleRate = u32(24);
  w.byteRate = u32(28);
  w.blockAlign = u16(32);
  w.bits = u16(34);
  w.dataSize = u32(40);
  w.data.assign(b.begin() + 44, b.end());
  // The RIFF size leaves out its own first 8 bytes, so 88200 data bytes need 88236. A further
  // chunk before the data makes the file invalid, though the fields above stay filled.
  w.valid = std::equal(b.begin(), b.begin() + 4, "RIFF") &&
            std::equal(b.begin() + 8, b.begin() + 16, "WAVEfmt ") &&
            std::equal(b.begin() + 36, b.begin() + 40, "data") && u32(16) == 16 &&
            w.dataSize == w.data.size() && w.riffSize == w.dataSize + 36;
  return w;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &m_old);
  // The signal's default action would end the test process at the first write past the limit.
  m_oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = m_old;
  // Only the soft limit drops; the untouched hard limit lets the destructor raise it again without
  // privileges.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &m_old);
  signal(SIGXFSZ, m_oldHandler);
}

QStringList LeftoverTempFiles(const QString& folder) {
  // The names start with a dot, so QDir leaves them out unless Hidden is given.
  return QDir(folder).entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden);
}

void RipJobFixture::SetUp() {
  // Being static, the engine starts once per process, and a failure is remembered for the tests
  // that follow.
  static bool engineReady = BASS_Init(1, 44100, 0, nullptr, nullptr);
  ASSERT_TRUE(engineReady) << "engine code " << BASS_ErrorGetCode();
  m_oldState = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_dir.File("state")));
  m_out = QString::fromStdString(m_dir.File("Ripped Audio"));
  m_window = std::make_unique<QWidget>();
  m_c = BuildMainControls(m_window.get());
  m_format = std::make_unique<FormatPanel>(m_c);
  m_options = std::make_unique<OptionsPanel>(m_c);
  m_tracks = std::make_unique<cd::TrackList>(m_c, m_state, m_movie);
  m_drives = std::make_unique<cd::DrivePanel>(m_c, m_state, m_movie, *m_tracks);
  m_c.txtExtractPath->setText(m_out);
  SetWmaTagNames(m_state);
  m_scope = std::make_unique<ScopedDialogService>(&m_dialogs);
  frmRipp::SetStartInterval(0);
  Calls() = {};
}

void RipJobFixture::TearDown() {
  // The UI thread is never held up by a job: its events wait no longer than this.
  EXPECT_LT(m_longestGap.count(), 100)
      << "the UI thread was blocked for " << m_longestGap.count() << " ms";
  m_scope.reset();
  qputenv("XDG_STATE_HOME", m_oldState);
}

void RipJobFixture::LoadDisc(const qm::test::FixtureDisc& disc) {
  m_disc = disc;
  // The counter gives each disc its own files, so a second LoadDisc leaves the first image intact;
  // the first is disc1.
  const auto image = qm::test::WriteFixture(m_dir.path(), "disc" + std::to_string(++m_discs), disc);
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  ASSERT_NE(drive, DWORD(-1)) << "engine code " << BASS_ErrorGetCode();
  m_state.CurrentDrive = int32_t(drive);
  m_c.lsTracks->clear();
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    // Rows and tracks part ways here: with a data track first, row 1 reads "Track 02" and carries
    // index 1.
    if (disc.tracks[i].data) continue;
    auto* row = new QTreeWidgetItem(m_c.lsTracks);
    row->setText(0, QStringLiteral("Track %1").arg(i + 1, 2, 10, QLatin1Char('0')));
    row->setText(2, QStringLiteral("Audio"));  // the Type column
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, Qt::UserRole, int(i));
  }
}

void RipJobFixture::CheckRows(const std::vector<int>& positions) {
  for (int p : positions) m_c.lsTracks->topLevelItem(p - 1)->setCheckState(0, Qt::Checked);
}

void RipJobFixture::SelectMode(int mode) {
  m_c.optExtractMode[mode]->setChecked(true);
}

void RipJobFixture::RunJob(std::function<void()> during) {
  QTimer pass;
  QElapsedTimer sinceLast;
  sinceLast.start();
  QObject::connect(&pass, &QTimer::timeout, [&] {
    // The gap runs from one timer pass to the next and includes the time spent in `during`, so a
    // slow callback counts against the limit in TearDown.
    m_longestGap = std::max(m_longestGap, std::chrono::milliseconds(sinceLast.restart()));
    if (during) during();
  });
  pass.start(0);
  RipWindow window{m_window.get(), *m_format, *m_options, *m_tracks};
  window.observers = m_observers;
  RipJob job(window, m_state);
  m_job = &job;
  job.ExtractCommand();
  m_job = nullptr;
  EXPECT_FALSE(job.RippingActive());
}

std::shared_ptr<ReadGate> RipJobFixture::HoldReadingAt(int number, int block) {
  auto gate = std::make_shared<ReadGate>(number, block);
  // The gate stays for later RunJob calls too, until the test clears m_observers.
  m_observers.push_back(gate);
  return gate;
}

QString RipJobFixture::LastBox() const {
  return m_dialogs.boxes.empty() ? QString() : m_dialogs.boxes.back().text;
}

QString RipJobFixture::CompletionFor(int count) const {
  return QString::number(count) + " Tracks have been Ripped to " + m_out;
}

QStringList RipJobFixture::ErrorLogLines() const {
  QFile log(QString::fromStdString(m_dir.File("state/Quillmere Errors.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  // Entries end in CRLF, so the empty piece after the last one is dropped.
  return QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace qm::ripping::test
