/*
 * Turns one lookup into an answer that can judge track after track without another request.
 * AskDatabase fetches the file and AnswerFromFetch sorts the outcome into entries, not found or
 * unavailable. Judge and Describe then work from that stored kind.
 */
#include "verification.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVerify, "quillmere.verify")

namespace qm::verify {

ArTrackResult DatabaseAnswer::Judge(int number, const ChecksumValues& values) const {
  if (kind == Kind::Entries) return MatchTrack(entries, number, values);
  ArTrackResult result;
  // A disc the database lacks stays distinct from a lookup that gave no usable answer.
  result.status = kind == Kind::NotFound ? ArStatus::NotInDatabase : ArStatus::NotVerified;
  result.reason = reason;
  return result;
}

QString DatabaseAnswer::Describe() const {
  switch (kind) {
    case Kind::Entries: return QStringLiteral("%1 entries in database").arg(entries.size());
    case Kind::NotFound: return QStringLiteral("disc not in database");
    case Kind::Unavailable: break;
  }
  return QStringLiteral("not verified: %1").arg(reason);
}

DatabaseAnswer AnswerFromFetch(const FetchResult& fetch, const DiscIds& ids) {
  // Starts as Unavailable, so the failure paths below set only a reason.
  DatabaseAnswer answer;
  if (fetch.status == FetchStatus::NotFound) {
    answer.kind = DatabaseAnswer::Kind::NotFound;
    return answer;
  }
  if (fetch.status == FetchStatus::Failed) {
    answer.reason = fetch.reason;
    return answer;
  }
  // Checked before parsing; a body of exactly kArMaxFileBytes still passes.
  if (fetch.body.size() > kArMaxFileBytes) {
    answer.reason = QStringLiteral("AccurateRip file rejected: %1 bytes").arg(fetch.body.size());
    return answer;
  }
  ArParseResult parsed = ParseArDatabase(reinterpret_cast<const uint8_t*>(fetch.body.constData()),
                                         static_cast<size_t>(fetch.body.size()));
  if (!parsed.ok) {
    answer.reason = parsed.error;
  } else if (EntriesMatchDisc(parsed.entries, ids, &answer.reason)) {
    // Reached only when the file parsed and its entries fit the disc; otherwise the kind stays
    // Unavailable and no entries are kept.
    answer.kind = DatabaseAnswer::Kind::Entries;
    answer.entries = std::move(parsed.entries);
  }
  return answer;
}

DatabaseAnswer AskDatabase(const DiscIds& ids, int timeoutMs) {
  DatabaseAnswer answer = AnswerFromFetch(FetchArFile(ids, timeoutMs), ids);
  // NotFound is a valid answer, so it logs no warning.
  if (answer.kind == DatabaseAnswer::Kind::Unavailable)
    qCWarning(lcVerify) << "AccurateRip:" << answer.reason;
  return answer;
}

}  // namespace qm::verify
