#include "ripcommand.h"

#include <QDir>
#include <cstdio>

#include "cliripcontext.h"
#include "disc.h"
#include "drives.h"
#include "extraction.h"
#include "storedsettings.h"
#include "trackloop.h"
#include "trackspec.h"

namespace qm::cli {

namespace {

constexpr int kUsage = 2;

// The bitrate lists of the format panel, as the saved positions index them.
const std::vector<int> kMp3CRates = {320, 288, 256, 224, 192, 160, 128, 96, 64, 32};
const std::vector<int> kMp3VRates = {288, 256, 224, 192, 160, 128, 96, 64, 32};
const std::vector<int> kOggRates = {320, 288, 256, 224, 192, 160, 128, 96, 64};

int Usage(const QString& text) {
  std::fprintf(stderr, "quillmere-rip: %s\n", text.toLocal8Bit().constData());
  return kUsage;
}

// A saved position in a list, or the list's default when it points nowhere.
int RateAt(const std::vector<int>& rates, int position, int fallback) {
  return position >= 0 && position < int(rates.size()) ? rates[position] : fallback;
}

int ModeOf(const QString& name) {
  static const char* const kNames[] = {"ipod", "wav", "wma", "mp3", "ogg"};
  for (int i = 0; i < 5; ++i) {
    if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// Applies -b to the chosen format; false when the rate is not one the format offers.
bool ApplyKbps(ripping::RipFormat& f, int kbps, const std::vector<int32_t>& wmaRates,
               QString* why) {
  auto offered = [](const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  };
  switch (f.mode) {
    case 2:
      for (int32_t rate : wmaRates) {
        if (ripping::WmaRateText(rate) == ripping::WmaRateText(kbps * 1000)) {
          f.wmaBitrate = rate;
          return true;
        }
      }
      *why = QStringLiteral("the WMA encoder offers no %1 kbit/s").arg(kbps);
      return false;
    case 3: {
      const auto& list = f.mp3Cbr ? kMp3CRates : kMp3VRates;
      (f.mp3Cbr ? f.mp3CBitrate : f.mp3VBitrate) = kbps;
      *why = QStringLiteral("MP3 bitrates are 32 to %1 kbit/s as the format panel lists them")
                 .arg(list.front());
      return offered(list, kbps);
    }
    case 4:
      (f.oggCbr ? f.oggCBitrate : f.oggVBitrate) = kbps;
      *why = QStringLiteral("OGG bitrates are 64 to 320 kbit/s as the format panel lists them");
      return offered(kOggRates, kbps);
    default:
      *why = QStringLiteral("-b applies to wma, mp3 and ogg only (ipod is always 128 kbit/s)");
      return false;
  }
}

}  // namespace

int RunRipCommand(const RipOptions& options) {
  const settings::StoredSettings saved = settings::ReadStoredSettings();
  ripping::RipFormat format;
  format.mode = options.format.isEmpty() ? saved.fileFormat : ModeOf(options.format);
  if (format.mode < 0) return Usage(QStringLiteral("unknown format %1").arg(options.format));
  format.mp3Cbr = options.vbr ? !*options.vbr : saved.mp3Cbr;
  format.oggCbr = options.vbr ? !*options.vbr : saved.oggCbr;
  format.mp3CBitrate = RateAt(kMp3CRates, saved.mp3CbrIndex, 128);
  format.mp3VBitrate = RateAt(kMp3VRates, saved.mp3VbrIndex, 160);
  format.oggCBitrate = RateAt(kOggRates, saved.oggCbrIndex, 128);
  format.oggVBitrate = RateAt(kOggRates, saved.oggVbrIndex, 128);
  std::vector<int32_t> wmaRates;
  if (format.mode == 2 && ripping::WmaEncoderRates(&wmaRates) && !wmaRates.empty()) {
    const int at =
        saved.wmaIndex >= 0 && saved.wmaIndex < int(wmaRates.size()) ? saved.wmaIndex : 0;
    format.wmaBitrate = wmaRates[at];
  }
  QString why;
  if (options.kbps && !ApplyKbps(format, *options.kbps, wmaRates, &why)) return Usage(why);

  QString error;
  const std::optional<DWORD> drive = ResolveDrive(options.drive, &error);
  if (!drive) return Usage(error);
  DiscInfo disc;
  if (!ReadDisc(*drive, &disc, &error)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  if (disc.tracks.empty()) {
    std::fprintf(stderr, "quillmere-rip: the disc has no audio track\n");
    return 1;
  }
  bool all = false;
  const auto numbers = ParseTrackSpec(options.tracks, &all);
  if (!numbers)
    return Usage(QStringLiteral("%1 is not a track list like 1,3-5 or all").arg(options.tracks));
  std::vector<int32_t> indexes;
  for (const DiscTrack& t : disc.tracks) {
    if (all || numbers->count(t.index + 1)) indexes.push_back(t.index);
  }
  for (int n : *numbers) {
    if (std::none_of(disc.tracks.begin(), disc.tracks.end(),
                     [n](const DiscTrack& t) { return t.index + 1 == n; }))
      return Usage(QStringLiteral("the disc has no audio track %1").arg(n));
  }

  const QString folder = options.folder.isEmpty() ? saved.extractPath : options.folder;
  if (!QDir().mkpath(folder))
    std::fprintf(stderr, "warning: cannot create the folder %s\n",
                 folder.toLocal8Bit().constData());

  MainState state;
  state.CurrentDrive = int32_t(*drive);
  ripping::SetWmaTagNames(state);
  CliRipContext::InstallInterruptHandler();
  CliRipContext context(state, folder, format, !options.noTags, saved.wmaTags, indexes);
  const ripping::JobSummary summary = ripping::RunTrackLoop(context);
  std::printf("%s\n", ripping::CompletionText(summary.ripped, folder).toLocal8Bit().constData());
  std::fflush(stdout);
  if (CliRipContext::Interrupted()) return 128 + CliRipContext::InterruptSignal();
  return summary.ripped == int(indexes.size()) ? 0 : 1;
}

}  // namespace qm::cli
