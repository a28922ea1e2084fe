/*
 * Starts one cover fetch for each release and passes each image that arrives to the chooser
 * picture at the release's position in the list.
 */
#include "releasecovers.h"

#include "cdlog.h"
#include "choicepictures.h"
#include "coverfetcher.h"

namespace qm::cd {

ReleaseCovers::ReleaseCovers(const QVector<lookup::Release>& releases,
                             const coverart::CoverOptions& options, ChoicePictures& pictures) {
  for (int item = 0; item < releases.size(); ++item) {
    auto fetcher = std::make_unique<coverart::CoverFetcher>(options);
    // Connected before Start, so that an early result is not missed; with pictures as context, Qt
    // drops the connection when that object is destroyed.
    QObject::connect(fetcher.get(), &coverart::CoverFetcher::Finished, &pictures,
                     [&pictures, item](const coverart::CoverResult& result) {
                       // Without a cover the entry stays as it is.
                       if (result.image)
                         pictures.SetPicture(item, result.image->bytes);
                       else
                         qCInfo(lcCd).noquote() << result.message;
                     });
    fetcher->Start(releases[item].id);
    m_fetchers.push_back(std::move(fetcher));
  }
}

// Defined here because unique_ptr needs CoverFetcher's full type to delete it.
ReleaseCovers::~ReleaseCovers() = default;

}  // namespace qm::cd
