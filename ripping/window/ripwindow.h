// What a ripping job uses of the main window: the panels it reads and the window it disables.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qm {
class FormatPanel;
class OptionsPanel;
}  // namespace qm

namespace qm::cd {
class TrackList;
}

namespace qm::verify {
struct RipReport;
}

namespace qm::ripping {

struct JobSummary;
class PcmObserver;
class ReadStrategy;

struct RipWindow {
  QWidget* window;  // disabled while a track is read; the parent of the job's dialogs
  const FormatPanel& format;
  const OptionsPanel& options;
  cd::TrackList& tracks;  // the ticked rows are ripped; each shows its AccurateRip result
  // Lines for the rip log about how the window was set up when the job started; may be empty.
  std::function<QStringList()> notes = {};
  // The part of the window that stays live during a job, for the window's own buttons (close,
  // minimise, move); may be null.
  QWidget* live = nullptr;
  // Told when the job starts reading, and when it has ended (cancelled: the user stopped it);
  // may be empty.
  std::function<void()> jobStarted = {};
  std::function<void(const JobSummary&, const verify::RipReport&, bool cancelled)> jobEnded = {};
  // Tracks ripped at once; 0 gives one per processor.
  int jobs = 0;
  // More observers of the PCM read, and how each track is read (null: once).
  std::vector<std::shared_ptr<PcmObserver>> observers = {};
  std::shared_ptr<ReadStrategy> reading = nullptr;
};

}  // namespace qm::ripping
