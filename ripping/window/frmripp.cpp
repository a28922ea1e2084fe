#include "frmripp.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "controlfactory.h"
#include "ctdbripcheck.h"
#include "dialogservice.h"
#include "drivehold.h"
#include "driveoffset.h"
#include "encoderdescription.h"
#include "folderlock.h"
#include "formatpanel.h"
#include "libraryfinish.h"
#include "mainstate.h"
#include "optionspanel.h"
#include "readmodesettings.h"
#include "repaircommand.h"
#include "repairedtracks.h"
#include "rippinglog.h"
#include "ripproof.h"
#include "ripsession.h"
#include "tracklist.h"
#include "windowripcontext.h"

namespace qm::ripping {

namespace {

int g_startInterval = 1000;
// The PCM read ahead of the encoders: enough for each of them to start on its track while the
// others run (a CD track is about 50 MB), and no more than a few of them hold.
constexpr size_t kReadAheadPerJob = size_t{32} << 20;
constexpr size_t kMostReadAhead = size_t{192} << 20;
std::vector<std::shared_ptr<PcmObserver>> g_extraObservers;

}  // namespace

void frmRipp::SetStartInterval(int milliseconds) {
  g_startInterval = milliseconds;
}

void frmRipp::SetExtraObservers(std::vector<std::shared_ptr<PcmObserver>> observers) {
  g_extraObservers = std::move(observers);
}

frmRipp::frmRipp(const RipWindow& window, MainState& state, bool& rippingActive,
                 std::function<void()> stopRipping)
    : QDialog(window.window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::MSWindowsFixedSizeDialogHint),
      m_window(window),
      m_state(state),
      m_rippingActive(rippingActive),
      m_stopRipping(std::move(stopRipping)),
      m_owner(m_window.window) {
  setObjectName(QStringLiteral("frmRipp"));
  setWindowTitle(QStringLiteral("Ripping In Progress..."));
  setFixedSize(Tw(6150), Tw(2265));
  lblRip = MakeControl<QLabel>(this, "lblRip", 225, 150, 2550, 225);
  prgRipper = MakeControl<QProgressBar>(this, "prgRipper", 90, 630, 5970, 360);
  prgRipper->setRange(0, 100);
  prgRipper->setValue(0);
  lblRippingPath = MakeControl<QLabel>(this, "lblRippingPath", 150, 1110, 5910, 480);
  lblRippingPath->setWordWrap(true);
  cmdStop = MakeControl<QPushButton>(this, "cmdStop", 2340, 1770, 1335, 405);
  cmdStop->setText(QStringLiteral("&Stop"));
  tmrRipp = new QTimer(this);
  tmrRipp->setObjectName(QStringLiteral("tmrRipp"));
  tmrRipp->setSingleShot(true);
  tmrRipp->setInterval(g_startInterval);
  connect(cmdStop, &QPushButton::clicked, this, &frmRipp::OnStop);
  connect(tmrRipp, &QTimer::timeout, this, [this] {
    tmrRipp->stop();
    RipCheckedTracks();
  });
  Load();
}

frmRipp::~frmRipp() {
  if (m_worker.joinable()) {
    Cancel();
    m_worker.join();
  }
  m_rippingActive = false;
}

void frmRipp::Load() {
  m_rippingActive = true;
  CancelRequested = false;
  const QString folder = m_window.options.ExtractFolder();
  lblRippingPath->setText(QStringLiteral("Ripping Path:") + folder);
  // Parents too; a failure shows later, when a routine cannot create its file.
  if (!QDir().mkpath(folder)) qCWarning(lcRipping) << "cannot create the folder" << folder;
  tmrRipp->start();
}

void frmRipp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog on its owner. An owner frame of 1000 x 700 at (100, 50) has its centre at
  // (599, 399); a dialog of 400 x 150 subtracts (199, 74) and goes to (400, 325).
  if (m_owner) move(m_owner->frameGeometry().center() - rect().center());
}

void frmRipp::closeEvent(QCloseEvent* event) {
  if (m_finished) return;
  // A repair is not stopped halfway: it ends soon, and its files are safe at every moment.
  if (m_repairing) {
    event->ignore();
    return;
  }
  // Closing the dialog is asking to stop: the same question, and the job ends as a stop ends it.
  event->ignore();
  if (!CancelRequested) ConfirmCancel();
}

void frmRipp::OnStop() {
  ConfirmCancel();
}

bool frmRipp::ConfirmCancel() {
  // A job that has not started yet waits for the answer: it must not run under the question.
  const bool starting = tmrRipp->isActive();
  tmrRipp->stop();
  const DlgAnswer answer = Dialogs().MessageBox(
      this, QStringLiteral("Are you sure that you want to cancel the ripping process?"),
      QStringLiteral("Are you sure?"), DlgIcon::Question, DlgButtons::YesNo);
  if (answer == DlgAnswer::Yes) Cancel();
  // Restarted on Yes as well: the tick must still run RipCheckedTracks, which sees the cancel and
  // reaches accept. After No the full interval starts again, so a question asked 600 ms into a
  // 1000 ms delay is followed by another 1000 ms.
  if (starting) tmrRipp->start();
  return answer == DlgAnswer::Yes;
}

void frmRipp::Cancel() {
  CancelRequested = true;
  if (m_stopRipping) m_stopRipping();
  if (m_context) m_context->Cancel();
  if (m_session) m_session->Stop();
}

// The session runs on the worker thread with one track per processor; everything it needs of
// the window is read here, before it starts.
void frmRipp::RipCheckedTracks() {
  if (m_window.jobStarted) m_window.jobStarted();
  m_context = std::make_unique<WindowRipContext>(m_window, m_state, *this);
  m_online = m_window.options.LookupOnline();
  if (m_window.notes) m_notes = m_window.notes();
  SessionOptions options;
  options.jobs = m_window.jobs > 0 ? m_window.jobs : std::max(1, QThread::idealThreadCount());
  options.bufferBytes = std::min(kMostReadAhead, size_t(options.jobs) * kReadAheadPerJob);
  options.observers = m_window.observers;
  options.observers.insert(options.observers.end(), g_extraObservers.begin(),
                           g_extraObservers.end());
  options.reading = m_window.reading;
  m_ctdb = std::make_shared<CtdbRipCheck>(m_online);
  options.observers.push_back(m_ctdb);
  options.readMode.mode = ReadModeNamed(settings::SavedReadMode()).value_or(ReadMode::Secure);
  m_readSpeed = settings::SavedReadSpeed();
  options.library = std::make_shared<LibraryFinish>(LibraryOptions{
      m_window.format.ReplayGain(), true, m_online, coverart::CoverOptionsFromEnvironment()});
  m_session = std::make_unique<RipSession>(*m_context, std::move(options));
  if (CancelRequested) Cancel();
  m_worker = std::thread([this] { RunOnWorker(); });
}

// One rip at a time into a folder: this one waits, Stop still served, until the other ends.
void frmRipp::RunOnWorker() {
  const auto drive = static_cast<DWORD>(m_context->State().CurrentDrive);
  // The drive is held from here to the job's end, so that the proof's reads warm its reader too.
  const DriveHold hold(drive);
  if (m_readSpeed && !BASS_CD_SetSpeed(drive, DWORD(*m_readSpeed)))
    qCWarning(lcRipping) << "the drive takes no read speed; it reads at its own";
  // The drive list may be fetched, and the proof reads the disc's table of contents and text: a
  // server or a drive may take its time. The log says what quillmere-rip's would.
  const DriveOffsetSetting offset = ChooseDriveOffset(drive, m_online);
  BASS_CD_SetOffset(drive, offset.offset);
  if (!offset.warning.isEmpty()) qCWarning(lcRipping).noquote() << offset.warning;
  m_proof = std::make_unique<RipProof>(drive, m_context->ExtractFolder(), m_online);
  for (const QString& line : offset.logLines) m_proof->AddNote(line);
  for (const QString& note : m_notes) m_proof->AddNote(note);
  m_proof->SetEncoder(DescribeEncoder(m_context->Format()));
  if (const DWORD speed = BASS_CD_GetSpeed(drive))
    m_proof->SetReadSpeed(QStringLiteral("%1x").arg(speed));
  m_context->proof = m_proof.get();
  m_ctdb->ReadDisc(static_cast<DWORD>(m_context->State().CurrentDrive));
  m_ctdb->Attach(*m_proof);
  FolderLock lock;
  QString lockError;
  const FolderLock::Result locked = lock.Take(
      m_context->ExtractFolder(),
      [this](bool first) {
        if (first)
          QMetaObject::invokeMethod(
              this, [this] { lblRip->setText(QStringLiteral("Waiting for another rip...")); },
              Qt::QueuedConnection);
        return !m_context->CancelRequested();
      },
      &lockError);
  if (locked == FolderLock::Result::Failed)
    qCWarning(lcRipping).noquote()
        << "the folder cannot be locked against other rips:" << lockError;
  m_context->folderLock = &lock;
  const JobSummary summary = locked == FolderLock::Result::GaveUp ? JobSummary{} : m_session->Run();
  QMetaObject::invokeMethod(
      this, [this, summary] { JobEnded(summary); }, Qt::QueuedConnection);
}

void frmRipp::TrackStarted(int number) {
  m_running.insert(number);
  ShowRunningTrack();
}

void frmRipp::TrackEnded(int number, const std::optional<std::pair<QString, QString>>& result) {
  m_running.erase(number);
  ShowRunningTrack();
  if (result) m_window.tracks.ShowAccurateRip(number - 1, result->first, result->second);
}

void frmRipp::ShowRunningTrack() {
  if (m_running.empty()) return;
  lblRip->setText(QStringLiteral("Ripping Track Number:") + QString::number(*m_running.begin()));
}

void frmRipp::ShowProgress(double fraction) {
  prgRipper->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)));
}

void frmRipp::JobEnded(const JobSummary& summary) {
  m_worker.join();
  // The last track's progress ends full before the job says it is complete.
  if (!CancelRequested) prgRipper->setValue(prgRipper->maximum());
  if (m_window.jobEnded) m_window.jobEnded(summary, m_proof->Report(), CancelRequested);
  QString details = m_proof->Summary() + QLatin1Char('\n') + m_ctdb->Verdict().Text();
  if (!summary.logPath.isEmpty()) details += QStringLiteral("\nRip log: ") + summary.logPath;
  for (const QString& problem : summary.notWritten) details += QLatin1Char('\n') + problem;
  const QString text = CompletionText(summary.ripped, m_context->ExtractFolder());
  const QString caption = QStringLiteral("Ripping Completed");
  if (m_quiet) return Finish();
  // The database's parity can correct the rip: the box offers it beside OK.
  if (m_ctdb->Repairable() && !CancelRequested) {
    if (Dialogs().MessageBoxWithAction(this, text, caption, DlgIcon::Information, details,
                                       QStringLiteral("Repair")) == DlgAnswer::Yes)
      return StartRepair();
  } else {
    Dialogs().MessageBoxWithDetails(this, text, caption, DlgIcon::Information, DlgButtons::Ok,
                                    details);
  }
  Finish();
}

void frmRipp::StartRepair() {
  m_repairing = true;
  cmdStop->setEnabled(false);
  lblRip->setText(QStringLiteral("Repairing..."));
  prgRipper->setValue(0);
  const QString folder = m_context->ExtractFolder();
  const cli::RipSheet sheet = cli::SheetOfRip(m_proof->Report(), folder);
  m_worker = std::thread([this, sheet, folder] {
    const ctdb::CtdbVerdict& verdict = m_ctdb->Verdict();
    cli::RepairResult result = cli::RepairRippedFiles(
        sheet, verdict.plan, m_ctdb->GoodParity(), verdict.offset, folder, [this](double done) {
          QMetaObject::invokeMethod(
              this, [this, done] { ShowProgress(done); }, Qt::QueuedConnection);
        });
    // The log and the cue sheet written after the rip describe the repaired files now.
    if (result.repaired) {
      m_ctdb->TakeRepair(cli::RepairDoneOf(result));
      QStringList notWritten;
      m_proof->RewriteFiles(
          [&](verify::RipReport& report) {
            cli::ResumRepairedTracks(report, folder, result, *m_proof);
            m_ctdb->CompleteReport(report, &*m_ctdb->RepairDone());
          },
          &notWritten);
      result.lines += notWritten;
    }
    QMetaObject::invokeMethod(
        this, [this, result] { RepairEnded(result.repaired, result.lines, result.error); },
        Qt::QueuedConnection);
  });
}

void frmRipp::RepairEnded(bool repaired, const QStringList& lines, const QString& error) {
  m_worker.join();
  m_repairing = false;
  if (repaired) prgRipper->setValue(prgRipper->maximum());
  if (!m_quiet)
    Dialogs().MessageBoxWithDetails(
        this,
        repaired ? QStringLiteral("The rip has been repaired.")
                 : QStringLiteral("The rip could not be repaired: %1").arg(error),
        QStringLiteral("Repair Completed"), repaired ? DlgIcon::Information : DlgIcon::Exclamation,
        DlgButtons::Ok, lines.join(QLatin1Char('\n')));
  Finish();
}

void frmRipp::Finish() {
  m_rippingActive = false;
  m_finished = true;
  accept();
}

}  // namespace qm::ripping
