// Texts from the servers made safe to show, tag and name files with.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm::lookup {

// Longest text kept from an answer; longer ones are cut there.
constexpr int kMaxFieldChars = 256;
// Largest answer read from a server.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
// Most releases offered for one disc.
constexpr int kMaxReleases = 25;

// Control characters become spaces, runs of spaces shrink to one, the ends are trimmed and the
// text is cut at kMaxFieldChars. What was changed is added to `notes` with `what` named.
QString CleanField(const QString& text, const QString& what, QStringList* notes);

// One line of a CDDB answer, which comes in UTF-8 or in Latin-1 (entries edited by several
// programs mix the two line by line): UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString DecodeCddbText(const QByteArray& bytes);

}  // namespace qm::lookup
