// What the program may do to the skin movie: write its variables.
#pragma once

#include <QString>

namespace qm {

class IMovie {
 public:
  virtual ~IMovie() = default;
  // name is "_root.Name"; the value lands in the movie's variable Name.
  virtual void SetVariable(const QString& name, const QString& value) = 0;
};

}  // namespace qm
