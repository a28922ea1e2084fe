// The covers beside the release chooser's entries: one fetcher per release, so that each release
// is asked for once (the cache answers for those asked before), each cover landing among the
// chooser's pictures as it comes. Destroying it, when the chooser closes, abandons the fetches
// still running.
#pragma once

#include <QVector>
#include <memory>
#include <vector>

#include "coveroptions.h"
#include "release.h"

namespace qm {
class ChoicePictures;
}

namespace qm::coverart {
class CoverFetcher;
}

namespace qm::cd {

class ReleaseCovers {
 public:
  // Starts the fetches at once; the caller starts it only while lookups are on.
  ReleaseCovers(const QVector<lookup::Release>& releases, const coverart::CoverOptions& options,
                ChoicePictures& pictures);
  ~ReleaseCovers();
  ReleaseCovers(const ReleaseCovers&) = delete;
  ReleaseCovers& operator=(const ReleaseCovers&) = delete;

 private:
  std::vector<std::unique_ptr<coverart::CoverFetcher>> m_fetchers;
};

}  // namespace qm::cd
