// What the program may do to the skin movie: write its variables.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qm {

class IMovie {
 public:
  virtual ~IMovie() = default;
  // name is "_root.Name"; the value lands in the movie's variable Name.
  virtual void SetVariable(const QString& name, const QString& value) = 0;
};

// Keeps every variable written, in order. For tests and for windows without a movie.
class RecordingMovie : public IMovie {
 public:
  void SetVariable(const QString& name, const QString& value) override {
    writes.emplace_back(name, value);
  }
  std::vector<std::pair<QString, QString>> writes;
};

}  // namespace qm
