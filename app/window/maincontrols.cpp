/*
 * Builds the window's controls at fixed places given in twips and records a pointer to them in
 * MainControls. BuildMainControls makes the four panels first, because the Build functions take
 * their parent widget from the struct, and then fills one panel after another. The format options
 * and pages come from the OutputFormats table, so a format's entry there decides which rate
 * controls it gets. The controls belong to their Qt parents; the struct only points at them.
 * FitMainControlsToHeight later stretches the layout, starting from the same height constants that
 * the building used.
 */
#include "maincontrols.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "defaults.h"
#include "drivecombobox.h"
#include "elidedlineedit.h"

namespace qm {
namespace {

// The design's heights (twips) of what grows with a taller window, and the tops of the lines
// under the track list.
constexpr int kTrackPanelHeight = 4500;
constexpr int kPanelHeight = 5300;
constexpr int kTrackListHeight = 2415;
constexpr int kTrackListTop = 1815;
// The list ends at 1815 + 2415 = 4230, so this line starts 30 twips, or 2 pixels, below it. At 195
// high it ends at 4455, still inside the 4500 of the panel.
constexpr int kUnderListTop = 4260;
// A page starts at 1500 in its panel and so ends at 5200, 100 twips above the panel's lower edge.
// A change to this height or to kPanelHeight must keep that order.
constexpr int kFormatSettingsHeight = 3700;

// Plain captions share the object name "label"; a label that is kept in MainControls passes a name
// of its own.
QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width, int height,
              const char* name = "label") {
  auto* l = MakeControl<QLabel>(parent, name, left, top, width, height);
  l->setText(text);
  return l;
}

// Gives a panel its size only: the panels all start at the window's origin, one over the other.
QGroupBox* Panel(QWidget* window, const char* name, const QString& caption, int width, int height) {
  auto* box = MakeControl<QGroupBox>(window, name, 0, 0, width, height);
  box->setTitle(caption);
  return box;
}

void BuildCdInfo(MainControls& c) {
  QWidget* p = c.frCDInfo;
  Label(p, QStringLiteral("Select CD Drive : "), 225, 330, 1290, 225);
  c.cmbCDDrives = MakeControl<DriveComboBox>(p, "cmbCDDrives", 1560, 255, 5865, 315);
  c.Frame1 = MakeControl<QFrame>(p, "Frame1", 105, 600, 7380, 3975);
  // Disabling the frame disables the boxes inside it as well: the user cannot tick them, while
  // code can still set their state.
  c.Frame1->setEnabled(false);
  // The position in this table is the index in kPlaces and in chkRWFlags too. Moving a caption
  // means moving its place and changing whatever code uses that index.
  static const char* const kCaptions[15] = {"Drive can read CD-R media",
                                            "Drive can read CD-RW media",
                                            "Drive can read CD-R/RW media \"method 2\"",
                                            "Drive can read DVD-ROM media",
                                            "Drive can read DVD-R media",
                                            "Drive can read DVD-RAM media",
                                            "Drive can read in \"mode 2 form 1\" format",
                                            "Drive can read in \"mode 2 form 2\" format",
                                            "Drive can read multi-session discs",
                                            "Drive can read CD audio",
                                            "Drive supports \"stream is accurate\"",
                                            "Drive can be opened / closed",
                                            "Drive can be locked",
                                            "Drive is locked",
                                            "Drive is open"};
  static const int kPlaces[15][2] = {{75, 195},  {3720, 195},  {75, 585},  {3720, 585},
                                     {75, 975},  {3720, 975},  {75, 1335}, {3720, 1335},
                                     {75, 1725}, {3720, 1725}, {75, 2100}, {75, 2490},
                                     {75, 3150}, {390, 3465},  {420, 2820}};
  // A box at left 75 gets 3640 - 75 + 75 = 3640 twips, and the indented one at 390 gets 3325; both
  // end at 3715, just short of the second column at 3720. A box in that column gets 3600 and ends
  // at 7320, inside the frame's 7380.
  for (int i = 0; i < 15; ++i) {
    // As wide as the column allows, so that no caption is cut off.
    const int width = kPlaces[i][0] < 3720 ? 3640 - kPlaces[i][0] + 75 : 3600;
    auto* box =
        MakeControl<QCheckBox>(c.Frame1, "chkRWFlags", kPlaces[i][0], kPlaces[i][1], width, 255);
    box->setObjectName(QStringLiteral("chkRWFlags_%1").arg(i));
    box->setText(QString::fromUtf8(kCaptions[i]));
    // The third state is the grey that SetCheckValue writes for 2. With it switched on here, even
    // the first write of an unchanged value returns early there.
    box->setTristate(true);
    c.chkRWFlags[i] = box;
  }
  Label(p, QStringLiteral("Maximum read speed"), 120, 4575, 1710, 255);
  c.lblMaxReadSpeed = Label(p, {}, 1905, 4590, 1095, 210, "lblMaxReadSpeed");
  Label(p, QStringLiteral("Drive's cache size"), 120, 4875, 1695, 225);
  c.lblCacheSize = Label(p, {}, 1920, 4875, 1095, 210, "lblCacheSize");
}

void BuildTrackPanel(MainControls& c) {
  QWidget* p = c.frMain;
  Label(p, QStringLiteral("Artist"), 225, 210, 810, 195);
  c.txtCDArtist = MakeControl<ElidedLineEdit>(p, "txtCDArtist", 210, 480, 3045, 285);
  c.txtCDArtist->setReadOnly(true);
  Label(p, QStringLiteral("Album"), 210, 840, 750, 210);
  c.txtCDAlbum = MakeControl<ElidedLineEdit>(p, "txtCDAlbum", 210, 1080, 3045, 285);
  c.txtCDAlbum->setReadOnly(true);
  Label(p, QStringLiteral("Check the tracks that you want to extract, Double click to play"), 180,
        1575, 7230, 225);
  // Ends just above the line under it (the hint, or the lookup's line).
  c.lsTracks = MakeControl<QTreeWidget>(p, "lsTracks", 180, kTrackListTop, 7230, kTrackListHeight);
  c.lsTracks->setColumnCount(5);
  // The last column shows each ripped track's AccurateRip result.
  c.lsTracks->setHeaderLabels({QStringLiteral("Track#"), QStringLiteral("Title"),
                               QStringLiteral("Type"), QStringLiteral("Duration"),
                               QStringLiteral("AccurateRip")});
  // Tw rounds down, so the four widths are 80, 180, 50 and 66 pixels. The last column has none
  // set: the tree's header stretches it over the rest of the 482 pixels, about 106 less the frame.
  c.lsTracks->setColumnWidth(0, Tw(1200));
  c.lsTracks->setColumnWidth(1, Tw(2700));
  c.lsTracks->setColumnWidth(2, Tw(750));
  c.lsTracks->setColumnWidth(3, Tw(1000));
  c.lsTracks->setRootIsDecorated(false);
  c.lsTracks->setSelectionMode(QAbstractItemView::SingleSelection);
  c.lblNoTracks = Label(
      p, QStringLiteral("If no tracks listed, You can change the CD drive from the settings tab."),
      225, kUnderListTop, 7110, 195, "lblNoTracks");
  // The lookup's line has the hint's place under the list: the hint shows only while the list is
  // empty, the lookup only while it lists a disc, and neither covers the line above the list.
  c.lblLookup = Label(p, {}, 225, kUnderListTop, 7110, 195, "lblLookup");
  c.lblLookup->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  c.lblLookup->hide();
}

void BuildPlayerControls(MainControls& c) {
  QWidget* p = c.frMain;
  Label(p, QStringLiteral("Track Position"), 3480, 150, 1305, 165);
  c.lblTrackPosition = Label(p, {}, 4620, 180, 1200, 210, "lblTrackPosition");
  c.SliderPosition = MakeControl<QSlider>(p, "SliderPosition", 3360, 405, 2595, 510);
  c.SliderPosition->setOrientation(Qt::Horizontal);
  // The slider is 2595 / 15 = 173 pixels wide, so one pixel of dragging moves the value by 57
  // steps or more; code that sets the value can use the finer scale.
  c.SliderPosition->setRange(0, 10000);
  Label(p, QStringLiteral("Balance"), 3525, 945, 795, 180);
  c.lblBalance = Label(p, {}, 4890, 915, 855, 180, "lblBalance");
  c.SliderBalance = MakeControl<QSlider>(p, "SliderBalance", 3360, 1125, 2595, 420);
  c.SliderBalance->setOrientation(Qt::Horizontal);
  // The value stays at QSlider's initial 0, which is the middle of this range.
  c.SliderBalance->setRange(-100, 100);
  // Ends above the line over the track list.
  c.SliderVolume = MakeControl<QSlider>(p, "SliderVolume", 6105, 240, 645, 1290);
  c.SliderVolume->setOrientation(Qt::Vertical);
  // The slider's initial value 0 is the upper end of this range, which the inverted appearance
  // puts at the bottom.
  c.SliderVolume->setRange(-100, 0);
  // -100 at the top: a vertical QSlider puts its minimum at the bottom unless inverted.
  c.SliderVolume->setInvertedAppearance(true);
  // One line: "Volume : 10" is the longest text it shows.
  c.lblVolume = Label(p, QStringLiteral("Volume"), 6700, 870, 880, 225, "lblVolume");
}

// Makes the page for one format, with a label for each line of text, and stores it under the
// format's index. The pages share one rectangle, so only the front one can be seen. The lines are
// 330 twips apart: the first is at 120, the second at 450, the third at 780.
QFrame* FormatPanel(MainControls& c, int index, const QStringList& labels) {
  auto* f = MakeControl<QFrame>(c.frFileFormat, "frFormatSettings", 120, 1500, 7400,
                                kFormatSettingsHeight);
  f->setObjectName(QStringLiteral("frFormatSettings_%1").arg(index));
  // A child widget paints no background of its own by default, so what lies behind the page would
  // show through.
  f->setAutoFillBackground(true);
  int top = 120;
  for (const QString& text : labels) {
    Label(f, text, 120, top, 7000, 255);
    top += 330;
  }
  c.frFormatSettings[index] = f;
  return f;
}

// Adds the WMA controls to a page that FormatPanel has made. The bitrate list stays empty here;
// AddWmaRates of the panel class fills it with the encoder's rates.
void BuildWmaPanel(MainControls& c, QFrame* f) {
  Label(f, QStringLiteral("WMA Encoding Bitrate"), 120, 120, 2400, 255);
  c.cmbWMAEncodingBitrate = MakeControl<QComboBox>(f, "cmbWMAEncodingBitrate", 120, 420, 2400, 315);
  c.chkWMAFileTags = MakeControl<QCheckBox>(f, "chkWMAFileTags", 3000, 420, 2400, 315);
  c.chkWMAFileTags->setText(QStringLiteral("WMA File Tags"));
  c.chkWMAFileTags->setChecked(true);
  c.frameOutputTags = MakeControl<QGroupBox>(f, "frameOutputTags", 120, 900, 7150, 2700);
  c.frameOutputTags->setTitle(QStringLiteral("WMA File ID Tags"));
  static const char* const kTagLabels[8] = {"Title",  "Artist",    "Album Title", "Description",
                                            "Rating", "Copyright", "Genre",       "Year"};
  // The boxes fill two columns row by row. For i = 5 the column is 1 and the row 2, so the label
  // is at 3670, 1500 and its box at 4920, 1470, ending at 7070 within the frame's 7150.
  for (int i = 0; i < 8; ++i) {
    const int left = (i % 2) * 3550 + 120;
    const int top = (i / 2) * 600 + 300;
    Label(c.frameOutputTags, QString::fromLatin1(kTagLabels[i]), left, top, 1200, 255);
    auto* box =
        MakeControl<QLineEdit>(c.frameOutputTags, "txtWMATags", left + 1250, top - 30, 2150, 315);
    box->setObjectName(QStringLiteral("txtWMATags_%1").arg(i));
    // A box starts out with its own label as text, such as "Artist" in box 1, until SetWmaTag or
    // the user changes it.
    box->setText(QString::fromLatin1(kTagLabels[i]));
    c.txtWMATags[i] = box;
  }
}

// Qt makes every auto-exclusive radio button under one parent, grandchildren included, a single
// choice: the format options and the CBR/VBR options of the format pages would turn each other
// off. Each choice gets a group of its own instead.
void ExclusiveChoice(QWidget* owner, std::span<QRadioButton* const> buttons) {
  // A QButtonGroup is exclusive by default, and a button in a group no longer follows the rule for
  // its parent's buttons. The owner deletes the group along with itself.
  auto* group = new QButtonGroup(owner);
  for (QRadioButton* button : buttons)
    if (button) group->addButton(button);
}

// Adds the entries in the order of `rates`. FormatPanel::Bitrate depends on this, since it uses
// the list's position as an index into the same table; sorting or filtering the entries here would
// make it return the wrong rate. A `selected` of -1 leaves the list without a choice.
void FillBitrates(QComboBox* combo, const OutputFormatInfo& spec, std::span<const int> rates,
                  int selected) {
  for (int rate : rates) combo->addItem(QString::number(rate) + QLatin1String(spec.listUnit));
  combo->setCurrentIndex(selected);
}

// A format's one list under its caption, named cmb<NAME>Setting.
FormatRateControls BuildSingleList(QFrame* f, const OutputFormatInfo& spec) {
  Label(f, QLatin1String(spec.listCaption), 120, 120, 5000, 255);
  FormatRateControls r;
  // The only list takes the place of the CBR list, because FormatPanel::Cbr answers true for a
  // format without a CBR button and so leads Bitrate to it. The name depends on the format, so it
  // is set after the control is made.
  r.cbrList = MakeControl<QComboBox>(f, "", 120, 420, 2400, 315);
  r.cbrList->setObjectName(QStringLiteral("cmb%1Setting").arg(QLatin1String(spec.name)));
  FillBitrates(r.cbrList, spec, spec.cbrRates, spec.cbrDefault);
  return r;
}

// The CBR/VBR choice and its two lists, named opt<NAME>CBR, cmb<NAME>CBitrate, opt<NAME>VBR and
// cmb<NAME>VBitrate.
FormatRateControls BuildRatePair(QFrame* f, const OutputFormatInfo& spec) {
  const QString name = QLatin1String(spec.name);
  // Puts the format's name into the pattern: with the name MP3, "opt%1CBR" becomes optMP3CBR.
  auto named = [&](QWidget* w, const char* pattern) {
    w->setObjectName(QString::fromLatin1(pattern).arg(name));
  };
  FormatRateControls r;
  r.cbr = MakeControl<QRadioButton>(f, "", 120, 120, 3500, 315);
  named(r.cbr, "opt%1CBR");
  r.cbr->setText(QStringLiteral("Constant bitrate (CBR)"));
  r.cbr->setChecked(true);
  r.cbrList = MakeControl<QComboBox>(f, "", 420, 480, 2400, 315);
  named(r.cbrList, "cmb%1CBitrate");
  r.vbr = MakeControl<QRadioButton>(f, "", 120, 1080, 3500, 315);
  named(r.vbr, "opt%1VBR");
  r.vbr->setText(QStringLiteral("Variable bitrate (VBR)"));
  r.vbrList = MakeControl<QComboBox>(f, "", 420, 1440, 2400, 315);
  named(r.vbrList, "cmb%1VBitrate");
  // The group adopts the button that is already checked, so CBR remains the choice until VBR is
  // picked.
  ExclusiveChoice(f, std::array{r.cbr, r.vbr});
  FillBitrates(r.cbrList, spec, spec.cbrRates, spec.cbrDefault);
  FillBitrates(r.vbrList, spec, spec.vbrRates, spec.vbrDefault);
  return r;
}

// Makes the options first and then a page for each format. The table entry decides what a page
// holds besides its text lines: the WMA controls, a CBR/VBR pair with two lists, a single list, or
// nothing more.
void BuildFileFormat(MainControls& c) {
  QWidget* p = c.frFileFormat;
  Label(p, QStringLiteral("Select the output file format"), 225, 300, 4000, 255);
  for (const OutputFormatInfo& spec : OutputFormats()) {
    const int i = FormatIndex(spec.format);
    auto* opt =
        MakeControl<QRadioButton>(p, "optExtractMode", spec.optionLeft, spec.optionTop, 2000, 315);
    opt->setObjectName(QStringLiteral("optExtractMode_%1").arg(i));
    opt->setText(QString::fromLatin1(spec.caption));
    // The size given above is only a start: the button now takes the size its caption needs, so it
    // does not reach over its neighbours for nothing.
    opt->adjustSize();
    // Stored by FormatIndex and not by the position in the table, because the panel class looks
    // its options up by that index.
    c.optExtractMode[i] = opt;
  }
  // Grouped once the options all exist and before the pages bring their own radio buttons under
  // the same panel.
  ExclusiveChoice(p, c.optExtractMode);
  c.optExtractMode[0]->setChecked(true);
  // Beside the second row of options: it applies to every format with tags.
  c.chkReplayGain = MakeControl<QCheckBox>(p, "chkReplayGain", 3900, 1080, 3000, 315);
  c.chkReplayGain->setText(QStringLiteral("ReplayGain"));
  c.chkReplayGain->setChecked(true);
  for (const OutputFormatInfo& spec : OutputFormats()) {
    const int i = FormatIndex(spec.format);
    QStringList lines;
    for (const char* line : spec.panelLines) lines << QString::fromLatin1(line);
    QFrame* panel = FormatPanel(c, i, lines);
    if (spec.format == OutputFormat::Wma) {
      BuildWmaPanel(c, panel);
      // Registered as the CBR list, which is where AddWmaRates and Bitrate look for it.
      c.formatRates[i].cbrList = c.cmbWMAEncodingBitrate;
    } else if (spec.HasRateChoice()) {
      c.formatRates[i] = BuildRatePair(panel, spec);
    } else if (spec.listCaption) {
      c.formatRates[i] = BuildSingleList(panel, spec);
    }
  }

  // The named MP3 and Ogg members point at the controls just built; they are not further controls.
  // They can be set only after the loop above has filled formatRates.
  const FormatRateControls& mp3 = c.formatRates[FormatIndex(OutputFormat::Mp3)];
  c.optMP3CBR = mp3.cbr;
  c.cmbMP3CBitrate = mp3.cbrList;
  c.optMP3VBR = mp3.vbr;
  c.cmbMP3VBitrate = mp3.vbrList;
  const FormatRateControls& ogg = c.formatRates[FormatIndex(OutputFormat::Ogg)];
  c.optOGGCBR = ogg.cbr;
  c.cmbOGGCBitrate = ogg.cbrList;
  c.optOGGVBR = ogg.vbr;
  c.cmbOGGVBitrate = ogg.vbrList;
  // Shows the page that belongs to option 0, checked above. The struct has not been handed out
  // yet, so no optionChosen signal can bring the page forward at this point.
  c.frFormatSettings[0]->raise();
  for (int i = 1; i < kOutputFormatCount; ++i) c.frFormatSettings[i]->hide();
}

void BuildGeneralOptions(MainControls& c) {
  QWidget* p = c.frGeneralOptions;
  Label(p, QStringLiteral("Specifiy the folder which the tracks will be ripped into:-"), 225, 450,
        7000, 255);
  c.txtExtractPath = MakeControl<QLineEdit>(p, "txtExtractPath", 225, 810, 5700, 315);
  // Read-only stops typing, not setText, so code can still change the folder.
  c.txtExtractPath->setReadOnly(true);
  c.txtExtractPath->setText(DefaultExtractPath());
  c.cmdBrowseFolder = MakeControl<QPushButton>(p, "cmdBrowseFolder", 6030, 795, 1350, 345);
  c.cmdBrowseFolder->setText(QStringLiteral("Browse..."));
  c.chkLookupOnline = MakeControl<QCheckBox>(p, "chkLookupOnline", 225, 1350, 7000, 315);
  c.chkLookupOnline->setText(QStringLiteral("Look up disc information online"));
  c.chkLookupOnline->setChecked(true);
  Label(p,
        QStringLiteral("File names: {n} {nn} {title} {artist} {albumartist} {album} {year}, / for "
                       "folders"),
        225, 1800, 7200, 255);
  c.txtFileNames = MakeControl<QLineEdit>(p, "txtFileNames", 225, 2160, 5700, 315);
  // This pattern has no "/", so by the caption above it asks for no folders.
  c.txtFileNames->setText(QStringLiteral("TRACK{n}"));
}

void BuildLegacyStrip(MainControls& c) {
  struct Button {
    int index;
    const char* caption;
    int top;
  };
  // `index` is the button's place in cmdButton, not its order on the screen: Fade Out has 8 but
  // stands between Stop and Lock. Places 0 and 7 get no button here, so code that walks the array
  // must allow for them.
  static const Button kButtons[] = {
      {1, "P&ause/Resume", 2580}, {2, "&Stop", 2910}, {8, "&Fade Out", 3480}, {3, "&Lock", 4080},
      {4, "&Unlock", 4410},       {5, "&Open", 4950}, {6, "&Close", 5280}};
  for (const Button& b : kButtons) {
    auto* button = MakeControl<QPushButton>(c.frmMain, "cmdButton", 5940, b.top, 1365, 345);
    button->setObjectName(QStringLiteral("cmdButton_%1").arg(b.index));
    button->setText(QString::fromLatin1(b.caption));
    c.cmdButton[b.index] = button;
  }
  // An explicit hide lasts when the window is shown, which would otherwise show this button with
  // its siblings.
  c.cmdButton[8]->setVisible(false);
}

}  // namespace

MainControls BuildMainControls(QWidget* window) {
  MainControls c;
  c.frmMain = window;
  // Made before the panels, because Qt stacks later siblings on top: the panels cover the strip
  // where they overlap.
  BuildLegacyStrip(c);
  c.frMain = Panel(window, "frMain", {}, 7605, kTrackPanelHeight);
  c.frCDInfo = Panel(window, "frCDInfo", QStringLiteral("CD Drive"), 7620, kPanelHeight);
  c.frFileFormat =
      Panel(window, "frFileFormat", QStringLiteral("Grapping Format"), 7650, kPanelHeight);
  c.frGeneralOptions =
      Panel(window, "frGeneralOptions", QStringLiteral("General Options"), 7605, kPanelHeight);
  // The order of creation is also Qt's default Tab order, so the track panel's controls come
  // before the player's in frMain.
  BuildTrackPanel(c);
  BuildPlayerControls(c);
  BuildCdInfo(c);
  BuildFileFormat(c);
  BuildGeneralOptions(c);
  c.tmrPlaybackPosition = new QTimer(window);
  c.tmrPlaybackPosition->setObjectName(QStringLiteral("tmrPlaybackPosition"));
  // 50 milliseconds make 20 ticks a second. The timer is only set up here, not started.
  c.tmrPlaybackPosition->setInterval(50);
  return c;
}

// Sets heights to the design's value plus `extra` pixels instead of adding to the present size, so
// repeated calls do not pile up. The track list is 2415 / 15 = 161 pixels: an extra of 40 makes it
// 201, and a later call with 0 makes it 161 again.
void FitMainControlsToHeight(MainControls& c, int extra) {
  const auto taller = [extra](QWidget* w, int twips) {
    if (w) w->resize(w->width(), Tw(twips) + extra);
  };
  taller(c.frMain, kTrackPanelHeight);
  for (QWidget* panel : {c.frCDInfo, c.frFileFormat, c.frGeneralOptions})
    taller(panel, kPanelHeight);
  for (QFrame* settings : c.frFormatSettings) taller(settings, kFormatSettingsHeight);
  taller(c.lsTracks, kTrackListHeight);
  // The two lines share one place, 4260 / 15 = 284 pixels down, and move by as much as the list
  // grows, which keeps the gap under it.
  for (QLabel* line : {c.lblNoTracks, c.lblLookup})
    if (line) line->move(line->x(), Tw(kUnderListTop) + extra);
}

}  // namespace qm
