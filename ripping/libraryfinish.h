// What a rip adds to its files for a music library: each track's loudness and the album's
// (ReplayGain, R128 in Opus), the release's front cover, the release's and the disc's ids, the
// ISRCs, the barcode and each track's AccurateRip result. The tags that need the album's loudness
// are written when the job ends, into each file already in place (a tagged copy renamed over
// it); the cover is also saved in the album's folder when the album has one of its own; the rip
// log gets the loudness, the cover's source and size and the release id. One per job.
#pragma once

#include <QString>
#include <future>
#include <map>
#include <memory>

#include "albumfacts.h"
#include "coverfetcher.h"
#include "coveroptions.h"
#include "ripcontext.h"

namespace qm::ripping {

class LoudnessObserver;
class PcmObserver;

struct LibraryOptions {
  bool replayGain = true;  // off: --no-replaygain, or the Format panel's "ReplayGain" box
  bool cover = true;       // off: --no-cover
  bool online = true;      // the lookups: no cover is asked for without them
  coverart::CoverOptions covers;
  // How far each part of a track's meter may fall behind the reader: about 24 s of audio. The
  // meter keeps up with the encoders, so this only takes up a slow moment; a meter slower than
  // the reading as a whole holds the reader back rather than pile up copies of the audio.
  size_t meterLagBytes = size_t{4} << 20;
};

class LibraryFinish {
 public:
  explicit LibraryFinish(LibraryOptions options);
  ~LibraryFinish();
  LibraryFinish(const LibraryFinish&) = delete;
  LibraryFinish& operator=(const LibraryFinish&) = delete;

  // The observer that measures each track's loudness; null when ReplayGain is off, and for a
  // format whose files take no gains (`takesTags` false: WAV, or tags turned off).
  PcmObserver* Observer(bool takesTags);
  // On the session's thread once the job knows its disc: the cover is fetched while the tracks
  // are read, when lookups are on, covers wanted and the disc's values come from a MusicBrainz
  // release.
  void JobStarting(const metadata::DiscMetadata& disc);
  // On the session's thread as each track ends: its file (in place when written, or for a
  // stopped track the part ripped) and its AccurateRip result as the log words it.
  void TrackDone(int number, const QString& path, const TrackOutcome& outcome,
                 const QString& accurateRip);

  struct JobEnd {
    metadata::DiscMetadata disc;  // the job's
    bool tags = true;             // MP3, OGG, FLAC and Opus files take tags
    bool wmaTags = true;          // WMA files take the library fields
    RipProof* proof = nullptr;    // its log gets the lines, its drive the disc's codes; may be null
    QString folder;               // the extraction folder
    QString nameTemplate;
  };
  // After the last track: the tags of every file in place, the album's cover file, the log's
  // lines.
  void JobEnded(const JobEnd& end);

 private:
  struct Track {
    QString path;
    bool written = false;
  };
  void SaveCover(const JobEnd& end, const tagging::CoverImage& cover);
  void Retag(const JobEnd& end, const metadata::DiscMetadata& disc);

  LibraryOptions m_options;
  tagging::AlbumFacts m_facts;
  std::unique_ptr<LoudnessObserver> m_loudness;
  std::future<coverart::CoverResult> m_cover;
  QString m_releaseId;
  std::map<int, Track> m_tracks;  // by number
};

// The album's own folder: the one folder every track went into, when it is not the extraction
// folder and the template names it without any track's values ({n}, {nn}, {title}, {artist});
// empty otherwise.
QString AlbumFolder(const QString& nameTemplate, const QString& extractFolder,
                    const QStringList& trackPaths);

// `disc` with the codes the drive read from the disc (its catalog number, each track's ISRC) in
// place of those a lookup gave: they are the pressing's own.
metadata::DiscMetadata WithDiscCodes(metadata::DiscMetadata disc,
                                     const metadata::DiscMetadata& fromDrive);

}  // namespace qm::ripping
