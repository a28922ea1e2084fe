// Fuzzes the readers of the lookup servers' answers and of the lookup cache's files. The first
// input byte picks the reader and the disc's track count (1 to 99), the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cddbparser.h"
#include "ctdbparity.h"
#include "ctdbparser.h"
#include "ctdbtoc.h"
#include "lookupcache.h"
#include "lookuptext.h"
#include "musicbrainzparser.h"

namespace {

// Calls abort directly instead of using assert, so the checks also run in builds that define
// NDEBUG, and the fuzzer records a failure as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Shared by the MusicBrainz, cache and CDDB read cases, which all have to give exactly one track
// per disc track, numbered from 1 without gaps.
void CheckRelease(const qm::lookup::Release& r, int trackCount) {
  using qm::lookup::kMaxFieldChars;
  for (const QString* s : {&r.title, &r.artist, &r.year, &r.country, &r.label})
    Require(s->size() <= 2 * kMaxFieldChars + 3);  // label and format, each cut
  // Has to come before the loop, which runs over the tracks there are and so would not notice
  // missing ones.
  Require(r.metadata.tracks.size() == trackCount);
  for (int i = 0; i < r.metadata.tracks.size(); ++i) {
    const auto& t = r.metadata.tracks[i];
    Require(t.number == i + 1);
    Require(t.title.value.size() <= kMaxFieldChars && t.artist.value.size() <= kMaxFieldChars);
    for (QChar c : t.title.value) Require(c.unicode() >= 0x20);
  }
}

void CheckCtdbEntries(const QVector<qm::lookup::CtdbEntry>& entries) {
  Require(entries.size() <= qm::lookup::kMaxCtdbEntries);
  for (const auto& e : entries) {
    Require(e.confidence >= 0 && !e.toc.tracks.isEmpty() && e.toc.tracks.size() <= 99);
    // An empty address passes; otherwise it is a path from the root or starts with "http", which
    // covers https too.
    Require(e.parityUrl.isEmpty() || e.parityUrl.startsWith(QLatin1Char('/')) ||
            e.parityUrl.startsWith(QLatin1String("http")));
    // An entry's TOC reads back as the text it came from, and gives an id or a reason.
    const auto again = qm::lookup::ParseCtdbToc(qm::lookup::CtdbTocText(e.toc));
    // Compares the texts, not the structures; the && keeps a failed parse from being dereferenced.
    Require(again && qm::lookup::CtdbTocText(*again) == qm::lookup::CtdbTocText(e.toc));
    QString error;
    const auto id = qm::lookup::CtdbTocId(e.toc, &error);
    Require(id ? id->size() == 28 : !error.isEmpty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The limit counts the selector byte, so the longest answer tried is one byte below it.
  if (size == 0 || size > size_t(qm::lookup::kMaxAnswerBytes)) return 0;
  // One byte sets both choices: 100 gives 100 % 99 + 1 = 2 tracks and, as 100 % 6 = 4, the CTDB
  // reader.
  const int trackCount = data[0] % 99 + 1;
  const QByteArray answer(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QString error;
  switch (data[0] % 6) {
    case 4:
      if (auto entries = qm::lookup::ParseCtdbAnswer(answer, &error))
        CheckCtdbEntries(*entries);
      else
        Require(!error.isEmpty());
      break;
    case 5:
      // Asks for 16 to 1584 bytes, depending on the track count. A refusal passes unchecked, since
      // this call has no error text to look at.
      if (auto parity = qm::lookup::ExtractCtdbParity(answer, trackCount * 16))
        Require(parity->size() == trackCount * 16);
      break;
    case 0:
      if (auto mb = qm::lookup::ParseMusicBrainz(answer, "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-", trackCount,
                                                 &error)) {
        Require(mb->releases.size() <= qm::lookup::kMaxReleases);
        for (const auto& r : mb->releases) CheckRelease(r, trackCount);
      } else {
        Require(!error.isEmpty());
      }
      break;
    case 1:
      // An answer without matches passes, as the loop then has nothing to check; the else belongs
      // to the if.
      if (auto q = qm::lookup::ParseCddbQuery(answer, &error))
        for (const auto& m : q->matches) Require(m.discId.size() == 8 && !m.category.isEmpty());
      else
        Require(!error.isEmpty());
      break;
    case 2:
      if (auto cached = qm::lookup::LookupCache::Parse(answer, trackCount)) {
        Require(!cached->isEmpty() && cached->size() <= qm::lookup::kMaxReleases);
        for (const auto& r : *cached) CheckRelease(r, trackCount);
      }
      break;
    // Reached only with remainder 3.
    default:
      if (auto r = qm::lookup::ParseCddbRead(answer, trackCount, &error, nullptr))
        CheckRelease(*r, trackCount);
      else
        Require(!error.isEmpty());
  }
  return 0;
}
