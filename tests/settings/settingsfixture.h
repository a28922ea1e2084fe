// The main window's controls with a settings module on them, in a fresh settings folder, and a
// snapshot of every control that the settings cover.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <ostream>

#include "drivechooser.h"
#include "formatpanel.h"
#include "maincontrols.h"
#include "modsettings.h"
#include "optionspanel.h"
#include "tempstore.h"

namespace qm::settings::test {

// One entry per stored row, in the order the settings are read: the window's first rows up to the
// drive index, then the rows added since.
struct Snapshot {
  // The initial values are the defaults expected when nothing is stored, and tests compare against
  // them. Only path and tags start empty, so a test that expects defaults has to fill those in
  // itself.
  QString path;
  int format = 0;
  bool oggCbr = true;
  int oggC = 6;
  int oggV = 6;
  bool mp3Cbr = true;
  int mp3C = 6;
  int mp3V = 5;
  int wma = 4;
  std::array<QString, 8> tags;
  int drive = 0;
  bool lookup = true;
  int flac = 5;
  int opus = 3;
  QString names = QStringLiteral("TRACK{n}");

  // Must match the cases in Row(), which run from 0 to 14 with the file names as the last. A field
  // without a row, or a row beyond this count, would be left out of comparisons and printed
  // output.
  static constexpr int kRows = 15;
  // Rows 0 to 10 come before it, ending with the drive index.
  static constexpr int kFirstAddedRow = 11;  // "Lookup Online"
  // Row i as text, to compare rows one by one.
  QString Row(int i) const {
    switch (i) {
      case 0: return path;
      case 1: return QString::number(format);
      case 2: return oggCbr ? "CBR" : "VBR";
      case 3: return QString::number(oggC);
      case 4: return QString::number(oggV);
      case 5: return mp3Cbr ? "CBR" : "VBR";
      case 6: return QString::number(mp3C);
      case 7: return QString::number(mp3V);
      case 8: return QString::number(wma);
      case 9: return QStringList(tags.begin(), tags.end()).join('|');
      case 10: return QString::number(drive);
      case 11: return lookup ? "lookup" : "no lookup";
      case 12: return QString::number(flac);
      case 13: return QString::number(opus);
      default: return names;
    }
  }
  bool operator==(const Snapshot& other) const {
    for (int i = 0; i < kRows; ++i)
      if (Row(i) != other.Row(i)) return false;
    return true;
  }
  // GoogleTest prints snapshots through this when a comparison fails, with the rows in the same
  // order as they are compared.
  friend std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    for (int i = 0; i < kRows; ++i) out << (i ? " / " : "") << s.Row(i).toStdString();
    return out;
  }
};

class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture() : m_c(BuildMainControls(&m_window)) {
    // The constructor's body runs after every member is built, so the panels and the settings
    // module already exist when these lists are filled. Each entry carries its rate in bits per
    // second as data: 32 kbps carries 32000.
    for (int kbps : {32, 48, 64, 96, 128, 160})
      m_c.cmbWMAEncodingBitrate->addItem(QStringLiteral("%1 kbps").arg(kbps), kbps * 1000);
    m_c.cmbWMAEncodingBitrate->setCurrentIndex(0);
    // Custom() selects index 2 and Other() index 1, so at least three drives have to be in the
    // list.
    m_c.cmbCDDrives->addItems({"/dev/sr0: Drive A", "/dev/sr1: Drive B", "disc.cue: Image"});
    m_c.cmbCDDrives->setCurrentIndex(0);
  }

  Snapshot Take() const {
    Snapshot s;
    s.path = m_c.txtExtractPath->text();
    // Stays -1 when no format button is checked, which no expected snapshot matches. If several
    // were checked, the last one would win.
    s.format = -1;
    for (int i = 0; i < kOutputFormatCount; ++i)
      if (m_c.optExtractMode[i]->isChecked()) s.format = i;
    s.opus = m_c.formatRates[FormatIndex(OutputFormat::Opus)].cbrList->currentIndex();
    s.flac = m_c.formatRates[FormatIndex(OutputFormat::Flac)].cbrList->currentIndex();
    // Both buttons are read, so a pair that is both on or both off does not pass for CBR.
    s.oggCbr = m_c.optOGGCBR->isChecked() && !m_c.optOGGVBR->isChecked();
    s.oggC = m_c.cmbOGGCBitrate->currentIndex();
    s.oggV = m_c.cmbOGGVBitrate->currentIndex();
    s.mp3Cbr = m_c.optMP3CBR->isChecked() && !m_c.optMP3VBR->isChecked();
    s.mp3C = m_c.cmbMP3CBitrate->currentIndex();
    s.mp3V = m_c.cmbMP3VBitrate->currentIndex();
    s.wma = m_c.cmbWMAEncodingBitrate->currentIndex();
    for (int i = 0; i < 8; ++i) s.tags[i] = m_c.txtWMATags[i]->text();
    s.names = m_c.txtFileNames->text();
    s.drive = m_c.cmbCDDrives->currentIndex();
    s.lookup = m_c.chkLookupOnline->isChecked();
    return s;
  }

  void Put(const Snapshot& s) {
    m_c.txtExtractPath->setText(s.path);
    // The format is used as an array index without a check, so a snapshot that Take() filled with
    // -1 must not be passed in.
    m_c.optExtractMode[s.format]->setChecked(true);
    m_c.formatRates[FormatIndex(OutputFormat::Opus)].cbrList->setCurrentIndex(s.opus);
    m_c.formatRates[FormatIndex(OutputFormat::Flac)].cbrList->setCurrentIndex(s.flac);
    (s.oggCbr ? m_c.optOGGCBR : m_c.optOGGVBR)->setChecked(true);
    m_c.cmbOGGCBitrate->setCurrentIndex(s.oggC);
    m_c.cmbOGGVBitrate->setCurrentIndex(s.oggV);
    (s.mp3Cbr ? m_c.optMP3CBR : m_c.optMP3VBR)->setChecked(true);
    m_c.cmbMP3CBitrate->setCurrentIndex(s.mp3C);
    m_c.cmbMP3VBitrate->setCurrentIndex(s.mp3V);
    m_c.cmbWMAEncodingBitrate->setCurrentIndex(s.wma);
    for (int i = 0; i < 8; ++i) m_c.txtWMATags[i]->setText(s.tags[i]);
    m_c.txtFileNames->setText(s.names);
    m_c.cmbCDDrives->setCurrentIndex(s.drive);
    m_c.chkLookupOnline->setChecked(s.lookup);
  }

  // The format panel in front: the one raised last among its siblings.
  int TopFormatPanel() const {
    // Qt's raise() moves a widget to the end of its parent's list of children, so the panel with
    // the highest place is in front. A panel that is not among the children has place -1, which
    // never beats the starting value; with none found the result is -1.
    const QObjectList children = m_c.frFileFormat->children();
    int top = -1;
    qsizetype topPlace = -1;
    for (int i = 0; i < kOutputFormatCount; ++i) {
      const qsizetype place = children.indexOf(m_c.frFormatSettings[i]);
      if (place > topPlace) {
        topPlace = place;
        top = i;
      }
    }
    return top;
  }

  // Every control away from its defaults.
  static Snapshot Custom() {
    Snapshot s;
    s.path = QStringLiteral("/srv/rips/Äudio files");
    s.format = 3;
    s.opus = 0;
    s.flac = 8;
    s.oggCbr = false;
    s.oggC = 2;
    s.oggV = -1;  // no selection
    s.mp3Cbr = false;
    s.mp3C = 9;
    s.mp3V = 0;
    s.wma = 5;
    // The empty second tag has to stay empty and not turn back into its default, and the accented
    // one has to survive the text encoding.
    s.tags = {"Name", "", "Álbum", "Notes", "5", "(c) 1999", "Rock", "1999"};
    s.names = QStringLiteral("{albumartist}/{album}/{nn} - {title}");
    s.drive = 2;
    s.lookup = false;
    return s;
  }
  // Different from Custom() in every row.
  static Snapshot Other() {
    // Tests put this into the controls before a load, so that a row the load fails to set shows up
    // as a difference.
    Snapshot s;
    s.path = QStringLiteral("/elsewhere");
    s.format = 1;
    s.opus = 6;
    s.flac = 1;
    s.oggCbr = true;
    s.oggC = 0;
    s.oggV = 1;
    s.mp3Cbr = true;
    s.mp3C = 1;
    s.mp3V = 1;
    s.wma = 1;
    s.tags.fill(QStringLiteral("other"));
    s.names = QStringLiteral("{n} {title}");
    // The lookup flag keeps its initial true, which already differs from the false in Custom().
    s.drive = 1;
    return s;
  }

  // Members are built in this order and destroyed in reverse, so the order matters: the window
  // must exist before controls are built on it, the controls before the panels that use them, and
  // the panels before the settings module that is given them.
  TempStore m_store;
  QWidget m_window;
  MainControls m_c;
  FormatPanel m_format{m_c};
  OptionsPanel m_options{m_c};
  DriveChooser m_drives{m_c};
  ModSettings m_settings{m_format, m_options, m_drives, &m_window};
};

}  // namespace qm::settings::test
