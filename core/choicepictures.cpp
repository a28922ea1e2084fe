/*
 * Stores pictures by entry and signals a change only after storing it.
 */
#include "choicepictures.h"

namespace qm {

void ChoicePictures::SetPicture(int item, const QByteArray& encoded) {
  if (encoded.isEmpty() || m_pictures.value(item) == encoded) return;
  m_pictures.insert(item, encoded);
  emit PictureChanged(item);
}

}  // namespace qm
