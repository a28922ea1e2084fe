/*
 * Tests downloaded bytes in order of rising cost: byte count, leading signature, the size the
 * image declares, and last a full decode. The first failure ends the check and puts its reason in
 * `why`, which must not be null. What passes is returned with a MIME type taken from the
 * signature.
 */
#include "covercheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace qm::coverart {

namespace {

// A cover is a few hundred pixels wide; a larger picture that small in bytes is a decompression
// bomb, not a cover.
constexpr int kMaxSide = 10000;

const char* FormatOf(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8\xFF")) return "jpeg";
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return "png";
  return nullptr;
}

}  // namespace

std::optional<tagging::CoverImage> CheckCover(const QByteArray& bytes, QString* why) {
  if (bytes.size() > kMaxCoverBytes) {
    *why = QStringLiteral("larger than 4 MB");
    return std::nullopt;
  }
  const char* format = FormatOf(bytes);
  if (!format) {
    *why = QStringLiteral("not a JPEG or PNG image");
    return std::nullopt;
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The declared size is read before the pixels are decoded, so an oversized picture is turned
  // away without allocating its bitmap. 10000 x 10000 passes, 10001 x 1 does not.
  const QSize size = reader.size();
  if (!size.isValid()) {
    *why = QStringLiteral("the image cannot be decoded");
    return std::nullopt;
  }
  if (size.width() > kMaxSide || size.height() > kMaxSide) {
    *why = QStringLiteral("the image is larger than %1 pixels a side").arg(kMaxSide);
    return std::nullopt;
  }
  // The decoded picture serves as a test and for its width and height; the result keeps the
  // fetched bytes unchanged.
  const QImage image = reader.read();
  if (image.isNull()) {
    *why = QStringLiteral("the image cannot be decoded (%1)").arg(reader.errorString());
    return std::nullopt;
  }
  return tagging::CoverImage{bytes, QStringLiteral("image/") + QLatin1String(format), image.width(),
                             image.height()};
}

}  // namespace qm::coverart
