// The pictures beside a chooser's entries (a release's cover beside its entry), which may come
// while the chooser is open: the chooser shows those there when it opens and each one that
// comes later as it comes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

namespace qm {

class ChoicePictures : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The entry's picture as encoded (JPEG or PNG); empty while it has none.
  QByteArray Picture(int item) const { return m_pictures.value(item); }
  int Count() const { return static_cast<int>(m_pictures.size()); }
  void SetPicture(int item, const QByteArray& encoded);

 signals:
  void PictureChanged(int item);

 private:
  QHash<int, QByteArray> m_pictures;
};

}  // namespace qm
