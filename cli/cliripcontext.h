// The ripping routines' view of the command line: options instead of controls, standard error
// instead of the dialog, Ctrl-C instead of the Stop button.
#pragma once

#include <array>
#include <vector>

#include "jobprogressview.h"
#include "ripcontext.h"

namespace qm::cli {

class CliRipContext : public ripping::RipContext {
 public:
  CliRipContext(MainState& state, QString folder, ripping::RipFormat format, bool tags,
                std::array<QString, 8> tagTexts, std::vector<int32_t> trackIndexes);

  // Installs the handler of Ctrl-C, SIGTERM and SIGHUP: the first one stops the current track
  // as a cancel does. SIGXFSZ is ignored, so a file-size limit is a write error.
  static void InstallInterruptHandler();
  static bool Interrupted();
  // The signal that stopped the job, 0 when none did.
  static int InterruptSignal();

  MainState& State() override { return m_state; }
  QString ExtractFolder() override { return m_folder; }
  ripping::RipFormat Format() override { return m_format; }
  bool WmaTagsEnabled() override { return m_tags; }
  bool TagsEnabled() override { return m_tags; }
  QString NameTemplate() override { return m_fileNames; }
  void SetNameTemplate(const QString& fileNames) { m_fileNames = fileNames; }
  // The disc's own text and what the lookup found; the tags and names take both.
  metadata::DiscMetadata DiscInfo() override;
  void SetLookedUp(metadata::DiscMetadata disc) { m_lookedUp = std::move(disc); }
  QString WmaTagText(int index) override { return m_tagTexts[index]; }
  int RowCount() override { return int(m_trackIndexes.size()); }
  bool RowChecked(int) override { return true; }
  int32_t RowTrackIndex(int row) override { return m_trackIndexes[row]; }
  bool CancelRequested() override { return Interrupted(); }
  void TrackStarting(int) override {}
  void TrackFinished(int number, const ripping::TrackOutcome& outcome) override;
  // A line per running track on a terminal, redrawn in place.
  void Progress(const ripping::JobProgress& progress) override;
  // On standard error, below no progress lines.
  void Raise(const ripping::TrackMessage& message) override;

 private:
  MainState& m_state;
  QString m_folder;
  ripping::RipFormat m_format;
  bool m_tags;
  QString m_fileNames = QString::fromLatin1(metadata::kDefaultNameTemplate);
  metadata::DiscMetadata m_lookedUp;
  std::array<QString, 8> m_tagTexts;
  std::vector<int32_t> m_trackIndexes;
  bool m_terminal;
  ProgressBlock m_view;
};

}  // namespace qm::cli
