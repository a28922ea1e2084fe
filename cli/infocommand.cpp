/*
 * Prints the list of drives, or one disc as text or JSON. RunInfoCommand resolves the drive, reads
 * the disc and then lets the lookup fill gaps in the same DiscInfo, so these steps must all come
 * before the printing. The listing goes to standard output and the errors to standard error, and
 * each error returns before the listing starts.
 */
#include "infocommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "ctdbtoc.h"
#include "disc.h"
#include "discids.h"
#include "drives.h"
#include "seconds2hms.h"
#include "terminaltext.h"

namespace qm::cli {

namespace {

void PrintLine(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
}

// An empty text leaves its key out, while the three flags are always present as true or false. The
// byte count is stored as a double, which is exact for whole numbers up to 2^53.
QJsonObject TrackJson(const DiscTrack& t) {
  QJsonObject track{{"number", t.index + 1},
                    {"index", t.index},
                    {"bytes", double(t.bytes)},
                    {"seconds", t.bytes / double(cd::kCdBytesPerSecond)}};
  if (!t.title.isEmpty()) track.insert("title", t.title);
  if (!t.performer.isEmpty()) track.insert("performer", t.performer);
  if (!t.titleSource.isEmpty()) track.insert("title_source", t.titleSource);
  track.insert("pre_emphasis", (t.control & BASS_CD_TOC_CON_PRE) != 0);
  track.insert("copy_permitted", (t.control & BASS_CD_TOC_CON_COPY) != 0);
  track.insert("four_channel", (t.control & BASS_CD_TOC_CON_4CH) != 0);
  return track;
}

// The track's flags for the text listing, after its length: "" when none is set.
QString FlagsText(uint8_t control) {
  QStringList flags;
  if (control & BASS_CD_TOC_CON_PRE) flags << QStringLiteral("pre-emphasis");
  if (control & BASS_CD_TOC_CON_COPY) flags << QStringLiteral("copy permitted");
  if (control & BASS_CD_TOC_CON_4CH) flags << QStringLiteral("four channels");
  // The leading tab makes the flags one more column; a track without flags ends at its length.
  return flags.isEmpty() ? QString() : QStringLiteral("\t") + flags.join(QStringLiteral(", "));
}

QString LengthText(uint64_t bytes) {
  return cd::Seconds2HMS(cd::TrackLengthSeconds(int64_t(bytes)));
}

}  // namespace

int RunDrivesCommand() {
  // The two texts go in with a single arg call, so a drive name that contains "%3" is not itself
  // filled with the description.
  for (const DriveEntry& d : ListDrives())
    PrintLine(QStringLiteral("%1\t%2\t%3")
                  .arg(d.index)
                  .arg(PrintableText(d.name), PrintableText(d.description)));
  return 0;
}

int RunInfoCommand(const QString& driveSpec, bool json, const LookupRequest& lookupRequest) {
  QString error;
  const std::optional<DWORD> drive = ResolveDrive(driveSpec, &error);
  if (!drive) {
    std::fprintf(stderr, "quillmere-rip: %s\n", error.toLocal8Bit().constData());
    return 2;
  }
  DiscInfo disc;
  if (!ReadDisc(*drive, &disc, &error)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", error.toLocal8Bit().constData());
    return DiscFailureStatus(*drive);
  }
  DiscLookup lookup;
  if (!LookUpDisc(*drive, lookupRequest, &disc, &lookup, &error)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", error.toLocal8Bit().constData());
    return 2;
  }
  if (json) {
    QJsonArray tracks;
    for (const DiscTrack& t : disc.tracks) tracks.append(TrackJson(t));
    QJsonObject root{{"artist", disc.artist}, {"album", disc.album}, {"tracks", tracks}};
    // The key is present only when audio lies before track 1. 150 hidden sectors give 352,800
    // bytes and 2 seconds; the count becomes a double before the multiplication, so the product
    // cannot overflow 32 bits.
    if (disc.hiddenSectors)
      root.insert("htoa", QJsonObject{{"number", 0},
                                      {"sectors", double(disc.hiddenSectors)},
                                      {"bytes", double(disc.hiddenSectors) * 2352},
                                      {"seconds", disc.hiddenSectors / 75.0}});
    AddLookupJson(lookup, &root);
    verify::DiscToc toc;
    // The ids are extras: when a table of contents cannot be read, or the CTDB id cannot be made,
    // the key is left out and the command still returns 0.
    if (verify::ReadDiscToc(*drive, &toc)) {
      const verify::DiscIds ids = verify::ComputeDiscIds(toc);
      root.insert("accuraterip_disc_id", ids.ArDiscId());
      // The same id as the lookup's: both count every track of the disc.
      root.insert("cddb_id", ids.CddbText());
    }
    if (const std::optional<lookup::DiscToc> ctdbToc = lookup::ReadToc(*drive, &error)) {
      if (const std::optional<QString> id = lookup::CtdbTocId(*ctdbToc, &error))
        root.insert("ctdb_id", *id);
    }
    std::printf("%s", QJsonDocument(root).toJson(QJsonDocument::Indented).constData());
    return 0;
  }
  // Disc texts are printed as they are, but never a control character.
  PrintLine(QStringLiteral("Artist: ") + PrintableText(disc.artist));
  PrintLine(QStringLiteral("Album: ") + PrintableText(disc.album));
  if (disc.hiddenSectors)
    PrintLine(QStringLiteral("Track 00\tHidden audio\t") +
              LengthText(uint64_t(disc.hiddenSectors) * 2352));
  for (const DiscTrack& t : disc.tracks) {
    // The track number is padded to two digits: index 4 prints as "Track 05".
    PrintLine(QStringLiteral("Track %1\tAudio\t%2")
                  .arg(t.index + 1, 2, 10, QLatin1Char('0'))
                  .arg(LengthText(uint64_t(t.bytes))) +
              FlagsText(t.control));
  }
  return 0;
}

}  // namespace qm::cli
