// Pictures for the cover tests: a plain image of one colour, encoded as a file holds it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace qm::test {

// An image of `size` filled with `colour`, in `format` ("JPEG", "PNG").
inline QByteArray ImageBytes(const char* format, QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace qm::test
