// The AccurateRip drive-offset list (DriveOffsets.bin): the read offset of each drive model that
// users have submitted, fetched once from the database's server and kept in the user's cache.
// A record is 69 bytes: the offset (16-bit little-endian, signed), the model as
// "VENDOR - PRODUCT" in 32 bytes padded with zeros, a zero byte, the count of submissions, and 33
// bytes the program does not read.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

namespace qm::verify {

inline constexpr char kDriveOffsetsName[] = "DriveOffsets.bin";
inline constexpr int kDriveOffsetRecordBytes = 69;

struct DriveOffsetList {
  bool ok = false;
  QString error;                // why the list was rejected
  QHash<QString, int> offsets;  // by DriveModelKey
};

// The list's records; a list that is empty or does not end on a record's end is rejected whole.
DriveOffsetList ParseDriveOffsets(const QByteArray& bytes);

// The form a model is compared in: upper case, without blanks or the list's " - " between vendor
// and product, so that the list's "PLEXTOR - DVDR   PX-716A" and the drive's "PLEXTOR DVDR
// PX-716A" meet.
QString DriveModelKey(const QString& model);

std::optional<int> FindDriveOffset(const DriveOffsetList& list, const QString& model);

// Beside the disc files: <base URL>DriveOffsets.bin.
QUrl DriveOffsetsUrl();
// <the user's cache folder>/Quillmere/DriveOffsets.bin
QString DriveOffsetsCachePath();

// The list from the cache, else fetched (when `online`) and cached; not ok with the reason when
// neither gives one.
DriveOffsetList LoadDriveOffsets(bool online);

// Where a rip's read offset came from, for the rip log and the command line.
enum class OffsetSource { Given, Saved, DriveList, Unknown, Image };

struct ReadOffsetChoice {
  int offset = 0;
  OffsetSource source = OffsetSource::Unknown;
  QString note;  // the rip log's line ("Read offset: +6 samples from the AccurateRip drive list")
  QString warning;  // for the log and standard error; empty when there is nothing to warn of
};

// The offset a physical drive of `model` reads at: the one saved for the model, else the list's
// (fetched once when `online`), else 0 with a warning naming offset find.
ReadOffsetChoice ChooseReadOffset(const QString& model, std::optional<int> saved, bool online);

}  // namespace qm::verify
