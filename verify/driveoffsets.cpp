/*
 * Finds the read offset to use for a drive, in samples. ChooseReadOffset takes a saved value
 * first, then looks the model up in the drive list, and otherwise returns a note and a warning for
 * an unknown drive. The list comes from the cache file when that parses, else from the server,
 * whose answer is then cached. Models are compared by the key DriveModelKey makes, on the parsing
 * side and the lookup side alike, so a change to it affects both.
 */
#include "driveoffsets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include "arfetch.h"

namespace qm::verify {

namespace {

Q_LOGGING_CATEGORY(lcOffsets, "quillmere.verify.offsets")

constexpr int kNameBytes = 32;
// The list holds a few thousand models; anything far larger is not it.
constexpr qint64 kMaxListBytes = 2 * 1024 * 1024;

QString Signed(int value) {
  return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

bool SaveCache(const QByteArray& bytes) {
  const QString path = DriveOffsetsCachePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile puts the new bytes in place only at commit, so a failed write leaves an earlier
  // cache file as it was.
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

DriveOffsetList ParseDriveOffsets(const QByteArray& bytes) {
  DriveOffsetList list;
  if (bytes.isEmpty() || bytes.size() % kDriveOffsetRecordBytes != 0) {
    list.error = bytes.isEmpty()
                     ? QStringLiteral("the drive list is empty")
                     : QStringLiteral("the drive list is cut short (%1 bytes, not whole records)")
                           .arg(bytes.size());
    return list;
  }
  for (qsizetype at = 0; at < bytes.size(); at += kDriveOffsetRecordBytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
    // The offset is a signed little-endian 16-bit number: bytes FA FF make 0xFFFA, which the cast
    // turns into -6.
    const int offset = static_cast<int16_t>(p[0] | p[1] << 8);
    const QByteArray raw(reinterpret_cast<const char*>(p + 2), kNameBytes);
    const QString key = DriveModelKey(QString::fromLatin1(raw.left(raw.indexOf('\0'))));
    // The first record of a model wins: the list repeats none that the program has seen.
    if (!key.isEmpty() && !list.offsets.contains(key)) list.offsets.insert(key, offset);
  }
  list.ok = true;
  return list;
}

QString DriveModelKey(const QString& model) {
  // The order matters: the separator " - " must go while its blanks still tell it from a hyphen
  // inside a name. "Acme - CD-R 10" and "ACME CD-R 10" both become "ACMECD-R10".
  QString key = model.toUpper().trimmed();
  if (key.startsWith(QLatin1String("- "))) key.remove(0, 2);  // a model without a vendor
  key.replace(QLatin1String(" - "), QLatin1String(" "));
  key.remove(QLatin1Char(' '));
  key.remove(QLatin1Char('\t'));
  return key;
}

std::optional<int> FindDriveOffset(const DriveOffsetList& list, const QString& model) {
  const auto it = list.offsets.constFind(DriveModelKey(model));
  // An empty optional means the model is not listed, which a listed offset of 0 must stay distinct
  // from.
  if (it == list.offsets.constEnd() || DriveModelKey(model).isEmpty()) return std::nullopt;
  return *it;
}

QUrl DriveOffsetsUrl() {
  return ArBaseUrl().resolved(QUrl(QString::fromLatin1(kDriveOffsetsName)));
}

QString DriveOffsetsCachePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/Quillmere/") + QString::fromLatin1(kDriveOffsetsName);
}

DriveOffsetList LoadDriveOffsets(bool online) {
  QFile cached(DriveOffsetsCachePath());
  if (cached.open(QIODevice::ReadOnly)) {
    DriveOffsetList list = ParseDriveOffsets(cached.read(kMaxListBytes + 1));
    // A cached list that parses is final: the server is not asked for a newer one. A rejected one
    // is only logged, and the fetch below can replace it.
    if (list.ok) return list;
    qCWarning(lcOffsets).noquote() << "the cached drive list is not used:" << list.error;
  }
  DriveOffsetList none;
  if (!online) {
    none.error = QStringLiteral("online lookups are off");
    return none;
  }
  const FetchResult fetch = FetchArUrl(DriveOffsetsUrl());
  if (fetch.status != FetchStatus::Found) {
    none.error = fetch.status == FetchStatus::NotFound
                     ? QStringLiteral("the server has no drive list")
                     : QStringLiteral("the drive list was not fetched: %1").arg(fetch.reason);
    return none;
  }
  DriveOffsetList list = ParseDriveOffsets(fetch.body);
  // Only bytes that parsed are cached; when saving fails, the list still serves this call.
  if (list.ok && !SaveCache(fetch.body))
    qCWarning(lcOffsets).noquote()
        << "the drive list cannot be cached in" << DriveOffsetsCachePath();
  return list;
}

ReadOffsetChoice ChooseReadOffset(const QString& model, std::optional<int> saved, bool online) {
  ReadOffsetChoice choice;
  // A saved 0 counts as a choice too, and neither the cache nor the server is touched.
  if (saved) {
    choice.offset = *saved;
    choice.source = OffsetSource::Saved;
    choice.note =
        QStringLiteral("Read offset: %1 samples saved for this drive").arg(Signed(choice.offset));
    return choice;
  }
  const DriveOffsetList list = LoadDriveOffsets(online);
  if (const std::optional<int> listed = list.ok ? FindDriveOffset(list, model) : std::nullopt) {
    choice.offset = *listed;
    choice.source = OffsetSource::DriveList;
    choice.note = QStringLiteral("Read offset: %1 samples from the AccurateRip drive list")
                      .arg(Signed(choice.offset));
    return choice;
  }
  choice.note = QStringLiteral("Read offset: 0 samples (unknown drive)");
  // When the list could not be loaded, its error follows in brackets, which tells that case from a
  // drive the list does not hold.
  choice.warning = QStringLiteral(
                       "the drive \"%1\" has no saved read offset and is not in the AccurateRip "
                       "drive list%2: it reads at 0 samples; quillmere-rip offset find -d DRIVE "
                       "--save finds its offset")
                       .arg(model, list.ok ? QString() : QStringLiteral(" (%1)").arg(list.error));
  return choice;
}

}  // namespace qm::verify
