// How the window and its dialogs place their controls: their layout is given in twips.
#pragma once

#include <QString>
#include <QWidget>

namespace qm {

// Twips to pixels.
constexpr int Tw(int twips) {
  return twips / 15;
}

// A control of type T, child of `parent`, with its object name and its place in twips.
template <typename T>
T* MakeControl(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(Tw(left), Tw(top), Tw(width), Tw(height));
  return control;
}

}  // namespace qm
