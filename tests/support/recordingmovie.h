// A movie that keeps every variable written, in order.
#pragma once

#include <utility>
#include <vector>

#include "movie.h"

namespace qm {

class RecordingMovie : public IMovie {
 public:
  void SetVariable(const QString& name, const QString& value) override {
    writes.emplace_back(name, value);
  }
  std::vector<std::pair<QString, QString>> writes;
};

}  // namespace qm
