// Times the settings passes on the real store: Apply (every value changed, then none changed),
// the full load of start-up, and the ripper's read of the stored settings.
// Usage: quillmere-bench-settings [rounds]   (uses $XDG_CONFIG_HOME; point it at a scratch folder)
// Prints one line per pass: median and worst time in milliseconds.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "drivechooser.h"
#include "formatpanel.h"
#include "maincontrols.h"
#include "modsettings.h"
#include "optionspanel.h"
#include "storedsettings.h"

namespace {

void Report(const char* pass, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-22s median %8.2f ms   worst %8.2f ms   (%zu runs)\n", pass, ms[ms.size() / 2],
              ms.back(), ms.size());
}

std::vector<double> Time(int rounds, const std::function<void(int)>& pass) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    pass(i);
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return ms;
}

// Sets every saved control to one of two sets of values.
void Alternate(qm::MainControls& c, int round) {
  const bool odd = round % 2;
  c.txtExtractPath->setText(QStringLiteral("/srv/rips/round-%1").arg(round));
  c.optExtractMode[odd ? 3 : 4]->setChecked(true);
  (odd ? c.optOGGCBR : c.optOGGVBR)->setChecked(true);
  (odd ? c.optMP3VBR : c.optMP3CBR)->setChecked(true);
  for (QComboBox* list : {c.cmbOGGCBitrate, c.cmbOGGVBitrate, c.cmbMP3CBitrate, c.cmbMP3VBitrate,
                          c.cmbWMAEncodingBitrate, c.cmbCDDrives})
    list->setCurrentIndex(odd ? 1 : 2);
  for (QLineEdit* tag : c.txtWMATags) tag->setText(QStringLiteral("tag %1").arg(round));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  QWidget window;
  qm::MainControls c = qm::BuildMainControls(&window);
  c.cmbWMAEncodingBitrate->addItems({"32", "48", "64", "96", "128", "160"});
  c.cmbCDDrives->addItems({"/dev/sr0: A", "/dev/sr1: B", "image.cue: C"});
  qm::FormatPanel format(c);
  qm::OptionsPanel options(c);
  qm::DriveChooser drives(c);
  qm::settings::ModSettings settings(format, options, drives, &window);
  QString error;
  bool ok = true;

  Report("Apply, all changed", Time(rounds, [&](int i) {
           Alternate(c, i);
           ok = settings.SaveSettings(&error) && ok;
         }));
  Report("Apply, none changed",
         Time(rounds, [&](int) { ok = settings.SaveSettings(&error) && ok; }));
  Report("Load (start-up)", Time(rounds, [&](int) { ok = settings.LoadSettings(&error) && ok; }));
  Report("ReadStoredSettings",
         Time(rounds, [&](int) { (void)qm::settings::ReadStoredSettings(); }));
  if (!ok) std::fprintf(stderr, "a pass failed: %s\n", qPrintable(error));
  return ok ? 0 : 1;
}
