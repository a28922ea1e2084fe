// What the window says when the engine cannot be initialised, and whether the program goes on.
#pragma once

#include <QString>

namespace qm {

inline const QString kEngineFailureCaption = QStringLiteral("Digital output");

struct EngineFailure {
  QString message;
  bool goOn = false;  // false: the program ends when the message is closed
};

EngineFailure DescribeEngineFailure(int code);

}  // namespace qm
