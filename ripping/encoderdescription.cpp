#include "encoderdescription.h"

#include <FLAC/format.h>
#include <opus/opusenc.h>

#include "encodercommand.h"

namespace qm::ripping {

QString DescribeEncoder(const RipFormat& f) {
  if (!f.format) return {};
  const int rate = f.bitrate.value_or(0);
  switch (*f.format) {
    case OutputFormat::Wav: return QStringLiteral("WAV (no encoder)");
    case OutputFormat::Flac:
      return QStringLiteral("FLAC: libFLAC %1, level %2")
          .arg(QString::fromLatin1(FLAC__VERSION_STRING))
          .arg(rate);
    case OutputFormat::Opus:
      return QStringLiteral("Opus: %1, %2 kbit/s")
          .arg(QString::fromLatin1(ope_get_version_string()))
          .arg(rate);
    case OutputFormat::Wma:
      return QStringLiteral("WMA: the engine's encoder, %1 kbit/s")
          .arg(rate >= 1000 ? rate / 1000 : rate);
    case OutputFormat::IPodDefault:
    case OutputFormat::Mp3:
    case OutputFormat::Ogg: break;
  }
  const std::optional<EncoderCode> code = EncoderFor(*f.format, f.cbr);
  if (!code) return {};
  // The external program is not started for its version: a broken or stuck one would hold up
  // every rip, and the command line is what the files were made with.
  const QStringList args = EncoderArguments(*code, rate, QStringLiteral("FILE"));
  if (args.isEmpty()) return {};
  const QString name =
      *f.format == OutputFormat::Ogg ? QStringLiteral("OGG") : QStringLiteral("MP3");
  return QStringLiteral("%1: %2 (the installed %3)")
      .arg(name, args.join(QLatin1Char(' ')), args.first());
}

}  // namespace qm::ripping
