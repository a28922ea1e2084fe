// Where the settings live and how their stored texts convert back into control values.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "outputformat.h"

namespace qm::settings {

inline const QString kSettingsKey = QStringLiteral("Software\\Halvorne Quillmere\\Settings");

inline const QString kExtractPathValue = QStringLiteral("Extract Path");
inline const QString kFileFormatValue = QStringLiteral("File Format");
inline const QString kOggCbrCheckValue = QStringLiteral("OGG CBR Check");
inline const QString kOggCbrBitrateValue = QStringLiteral("OGG CBR Bitrate");
inline const QString kOggVbrBitrateValue = QStringLiteral("OGG VBR Bitrate");
inline const QString kMp3CbrCheckValue = QStringLiteral("MP3 CBR Check");
inline const QString kMp3CbrBitrateValue = QStringLiteral("MP3 CBR Bitrate");
inline const QString kMp3VbrBitrateValue = QStringLiteral("MP3 VBR Bitrate");
inline const QString kWmaBitrateValue = QStringLiteral("WMA Bitrate");
inline const QString kDriveIndexValue = QStringLiteral("Drive Index");
inline const QString kLookupOnlineValue = QStringLiteral("Lookup Online");
inline const QString kFileNamesValue = QStringLiteral("File Names");
inline const QString kReplayGainValue = QStringLiteral("ReplayGain");

inline constexpr int kWmaTagCount = 8;

// The names of a format's bitrate settings: "<NAME> CBR Check" for its CBR/VBR choice, and
// "<NAME> CBR Bitrate" / "<NAME> VBR Bitrate" for its two lists, or "<NAME> Bitrate" for its one.
QString RateChoiceValue(const OutputFormatInfo& spec);
QString RateListValue(const OutputFormatInfo& spec, bool cbr);
// The settings rows: the window's first ones, up to "Drive Index", and those added since, which
// are read and written after them ("Lookup Online", the added formats' lists, "File Names").
enum class SettingRows { First, Added };

// The formats with saved bitrate settings among those rows, in the order they are read and
// written: of the first five formats the last first, as the settings have always been laid out;
// of the formats added since, table order.
std::vector<const OutputFormatInfo*> FormatsWithSavedRates(SettingRows rows);

// "WMA Tag#" and the box's index.
QString WmaTagValue(int index);

// An index text as a 16-bit number: any decimal number, rounded half to even. On failure,
// `error` gets the reason naming the value.
std::optional<int16_t> ToIndex(const QString& valueName, const QString& text, QString* error);
// A flag text: "True" and "False" (in any case), or a number, true unless zero.
std::optional<bool> ToFlag(const QString& valueName, const QString& text, QString* error);

// Flags are stored as these words.
QString FlagText(bool flag);

}  // namespace qm::settings
