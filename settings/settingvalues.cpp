/*
 * Builds the names of the bitrate and tag settings and converts stored texts to indexes and flags.
 * Conversions try the text as a number in the C locale, whatever the user's locale, and return
 * nullopt with a message naming the setting when the text does not fit. The caller chooses what to
 * use instead.
 */
#include "settingvalues.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "modfunctions.h"

namespace qm::settings {
namespace {

// FLAC and the formats after it came after the first settings rows.
constexpr int kFirstAddedFormat = FormatIndex(OutputFormat::Flac);

// Surrounding spaces are allowed, but group separators are refused, so "1,000" is no number;
// neither are infinity and NaN.
std::optional<double> ToNumber(const QString& text) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = c.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

}  // namespace

QString RateChoiceValue(const OutputFormatInfo& spec) {
  return QLatin1String(spec.name) + QStringLiteral(" CBR Check");
}

QString RateListValue(const OutputFormatInfo& spec, bool cbr) {
  // A name given in the table wins over the built ones, and `cbr` then has no effect.
  if (spec.listValueName) return QLatin1String(spec.listValueName);
  if (!spec.HasRateChoice()) return QLatin1String(spec.name) + QStringLiteral(" Bitrate");
  return QLatin1String(spec.name) +
         (cbr ? QStringLiteral(" CBR Bitrate") : QStringLiteral(" VBR Bitrate"));
}

std::vector<const OutputFormatInfo*> FormatsWithSavedRates(SettingRows rows) {
  std::vector<const OutputFormatInfo*> formats;
  for (const OutputFormatInfo& spec : OutputFormats()) {
    const bool added = FormatIndex(spec.format) >= kFirstAddedFormat;
    // Keeps a format when its age matches the rows asked for, so First and Added never share one.
    if (spec.HasRateList() && added == (rows == SettingRows::Added)) formats.push_back(&spec);
  }
  if (rows == SettingRows::First) std::reverse(formats.begin(), formats.end());
  return formats;
}

QString WmaTagValue(int index) {
  return QStringLiteral("WMA Tag#") + QString::number(index);
}

std::optional<int16_t> ToIndex(const QString& valueName, const QString& text, QString* error) {
  const std::optional<double> number = ToNumber(text);
  if (!number) {
    SetError(error, QStringLiteral("The setting \"%1\" holds \"%2\", which is not a number.")
                        .arg(valueName, text));
    return std::nullopt;
  }
  // Beyond this the rounding below cannot bring a value back into 16 bits.
  if (std::fabs(*number) < 40000.0) {
    // The range is checked after rounding: 32767.5 rounds to the even 32768 and is refused, while
    // -32768.5 rounds to -32768 and is accepted.
    const int64_t rounded = RoundHalfEven(*number);
    if (rounded >= INT16_MIN && rounded <= INT16_MAX) return static_cast<int16_t>(rounded);
  }
  SetError(error,
           QStringLiteral("The setting \"%1\" holds \"%2\", which does not fit a 16-bit number.")
               .arg(valueName, text));
  return std::nullopt;
}

std::optional<bool> ToFlag(const QString& valueName, const QString& text, QString* error) {
  const QString word = text.trimmed();
  if (word.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
  if (word.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
  // Any nonzero number is true, so "-1" and "0.5" both count as set.
  if (const std::optional<double> number = ToNumber(text)) return *number != 0.0;
  SetError(error, QStringLiteral("The setting \"%1\" holds \"%2\", which is neither True, False "
                                 "nor a number.")
                      .arg(valueName, text));
  return std::nullopt;
}

QString FlagText(bool flag) {
  return flag ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace qm::settings
