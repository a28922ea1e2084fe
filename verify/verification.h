// The database's answer for one disc, asked once, and each track's result against it.
#pragma once

#include <QString>
#include <vector>

#include "ardatabase.h"
#include "arfetch.h"
#include "discids.h"

namespace qm::verify {

struct DatabaseAnswer {
  enum class Kind { Entries, NotFound, Unavailable } kind = Kind::Unavailable;
  std::vector<ArEntry> entries;
  QString reason;  // Unavailable: why ("no answer within 5 s", a rejected file...)

  ArTrackResult Judge(int number, const ChecksumValues& values) const;
  // One line for the log: "3 entries", "disc not in database", "not verified: ...".
  QString Describe() const;
};

// Turns a fetched file into an answer: parses it and checks it belongs to the disc.
DatabaseAnswer AnswerFromFetch(const FetchResult& fetch, const DiscIds& ids);

// Asks the database (one request) for the disc.
DatabaseAnswer AskDatabase(const DiscIds& ids, int timeoutMs = kArTimeoutMs);

}  // namespace qm::verify
