// The controls of the main window, as the window builds them. Each panel's own class picks its
// controls from here: the drive panel and the track list (cd/window), the player and its poller
// (playback/window), FormatPanel, OptionsPanel and DriveChooser (app/window). Other subsystems read
// and change a panel through its class's functions, never through its controls.
#pragma once

#include <array>

#include "controlfactory.h"
#include "outputformat.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QTreeWidget;
class QWidget;

namespace qm {

// The bitrate controls of one format's panel; null where the format has no such control. A
// format with a single list has only `cbrList`.
struct FormatRateControls {
  QRadioButton* cbr = nullptr;
  QComboBox* cbrList = nullptr;
  QRadioButton* vbr = nullptr;
  QComboBox* vbrList = nullptr;
};

struct MainControls {
  QWidget* frmMain = nullptr;  // the window itself
  QWidget* Flash = nullptr;    // the movie host; set by the window once it is made

  QGroupBox* frMain = nullptr;
  QGroupBox* frCDInfo = nullptr;
  QGroupBox* frFileFormat = nullptr;
  QGroupBox* frGeneralOptions = nullptr;

  QTimer* tmrPlaybackPosition = nullptr;
  // Legacy strip under the movie; indexes 1-6 and 8 are used.
  std::array<QPushButton*, 9> cmdButton{};

  // frCDInfo
  QComboBox* cmbCDDrives = nullptr;
  QFrame* Frame1 = nullptr;
  std::array<QCheckBox*, 15> chkRWFlags{};
  QLabel* lblMaxReadSpeed = nullptr;
  QLabel* lblCacheSize = nullptr;

  // frMain
  QLineEdit* txtCDArtist = nullptr;
  QLineEdit* txtCDAlbum = nullptr;
  // Four columns (Track#, Title, Type, Duration); each row is checkable and keeps its engine
  // track index under Qt::UserRole.
  QTreeWidget* lsTracks = nullptr;
  QLabel* lblNoTracks = nullptr;
  QLabel* lblLookup = nullptr;  // "looking up...", or the lookup's one quiet line
  QLabel* lblTrackPosition = nullptr;
  QSlider* SliderPosition = nullptr;  // 0..10000
  QLabel* lblBalance = nullptr;
  QSlider* SliderBalance = nullptr;  // -100..100
  QSlider* SliderVolume = nullptr;   // -100 (top) .. 0 (bottom)
  QLabel* lblVolume = nullptr;

  // frFileFormat
  std::array<QRadioButton*, kOutputFormatCount> optExtractMode{};
  std::array<QFrame*, kOutputFormatCount> frFormatSettings{};
  std::array<FormatRateControls, kOutputFormatCount> formatRates{};
  // The same controls by their own names.
  QComboBox* cmbWMAEncodingBitrate = nullptr;
  QCheckBox* chkWMAFileTags = nullptr;
  QCheckBox* chkReplayGain = nullptr;  // "ReplayGain": each track's loudness and the album's
  QGroupBox* frameOutputTags = nullptr;
  std::array<QLineEdit*, 8> txtWMATags{};
  QRadioButton* optMP3CBR = nullptr;
  QRadioButton* optMP3VBR = nullptr;
  QComboBox* cmbMP3CBitrate = nullptr;
  QComboBox* cmbMP3VBitrate = nullptr;
  QRadioButton* optOGGCBR = nullptr;
  QRadioButton* optOGGVBR = nullptr;
  QComboBox* cmbOGGCBitrate = nullptr;
  QComboBox* cmbOGGVBitrate = nullptr;

  // frGeneralOptions
  QLineEdit* txtExtractPath = nullptr;
  QPushButton* cmdBrowseFolder = nullptr;
  QCheckBox* chkLookupOnline = nullptr;  // "Look up disc information online"
  QLineEdit* txtFileNames = nullptr;     // the file names' template
};

// Creates every control of the main window as a child of `window`, with its object name,
// caption, place and initial value. Behaviour is connected by the subsystems.
MainControls BuildMainControls(QWidget* window);

// Gives the panels `extra` pixels of height beyond the design's, for a taller window: the track
// list grows and the lines under it move down; every panel keeps its place and width.
void FitMainControlsToHeight(MainControls& controls, int extra);

}  // namespace qm
