// The MusicBrainz and CDDB answer readers: what they take, what they refuse or trim, and why.
#include <gtest/gtest.h>

#include "answers.h"
#include "cddbparser.h"
#include "lookuptext.h"
#include "musicbrainzparser.h"

using namespace qm::lookup;
using qm::metadata::Source;
using qm::test::MbRelease;

namespace {

// Feeds prepared answers to the MusicBrainz and CDDB parsers, without any network, and checks the
// releases, error text and notes that come back. Album() and WithIds() build a well-formed
// release, which a test changes in one respect before the helpers in qm::test turn it into JSON.
// The parsers are told the disc id and track count, against which an answer is measured. An
// unusable answer gives no result and fills in the error, whereas a MusicBrainz release or field
// that does not fit is dropped or trimmed with a note and the remainder is kept.
const QString kDiscId = "xL0zX2q3JWTb0W2LAOGQ8wmBkBk-";

// Three tracks is the count most tests here pass to the parser, so the default release fits the
// disc; another count makes one that does not. Titles run "Song 1", "Song 2" and so on, which lets
// a test tell tracks apart by number.
MbRelease Album(int tracks = 3) {
  MbRelease r;
  r.title = "Harbour Lights";
  r.artist = "The Quays";
  r.date = "2004-06-01";
  r.country = "GB";
  r.label = "Tidewater";
  r.discId = kDiscId;
  for (int i = 1; i <= tracks; ++i) r.titles << QString("Song %1").arg(i);
  return r;
}

TEST(MusicBrainzAnswer, OneReleaseGivesAlbumArtistYearAndEveryTrack) {
  MbRelease album = Album();
  // An empty entry stands for a track without an artist of its own.
  album.trackArtists = {"", "Guest Singer", ""};
  QString error;
  const auto answer =
      ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, {album}), kDiscId, 3, &error);
  ASSERT_TRUE(answer) << error.toStdString();
  ASSERT_EQ(answer->releases.size(), 1);
  const Release& r = answer->releases[0];
  EXPECT_EQ(r.title, "Harbour Lights");
  EXPECT_EQ(r.artist, "The Quays");
  // The year is cut from the full date: "2004-06-01" gives "2004".
  EXPECT_EQ(r.year, "2004");
  EXPECT_EQ(r.country, "GB");
  EXPECT_EQ(r.label, "Tidewater / CD");
  EXPECT_EQ(r.metadata.album.value, "Harbour Lights");
  EXPECT_EQ(r.metadata.album.source, Source::MusicBrainz);
  EXPECT_EQ(r.metadata.albumArtist.value, "The Quays");
  EXPECT_EQ(r.metadata.year.value, "2004");
  ASSERT_EQ(r.metadata.tracks.size(), 3);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(r.metadata.Track(n)->title.value, QString("Song %1").arg(n));
    EXPECT_EQ(r.metadata.Track(n)->title.source, Source::MusicBrainz);
  }
  EXPECT_FALSE(r.metadata.Track(1)->artist.Known());  // the album's own artist
  // TrackArtist(2) finds the guest because that track's artist differs from the album's; track 1
  // above stores no artist, as it would merely repeat the album's.
  EXPECT_EQ(r.metadata.TrackArtist(2).value, "Guest Singer");
  // Clean input must leave no notes, otherwise a note would say nothing about a real problem.
  EXPECT_TRUE(answer->notes.isEmpty()) << answer->notes.join('|').toStdString();
}

// Lower-case hex digits in groups of 8-4-4-4-12, the form the parser keeps. The same artist id in
// upper case is refused in a later test.
const QString kGroup = "5c2d9a10-1111-4111-8111-00000000000a";
const QString kArtist = "7e1f0a2b-2222-4222-8222-00000000000b";

MbRelease WithIds() {
  MbRelease r = Album();
  r.releaseGroupId = kGroup;
  r.artistId = kArtist;
  r.barcode = "5012345678900";
  for (int i = 1; i <= 3; ++i) {
    // The last group has eleven zeros and one digit from i, twelve in all. A two-digit i would
    // make the id too long to be accepted.
    r.recordingIds << QString("aaaaaaaa-0000-4000-8000-00000000000%1").arg(i);
    r.trackIds << QString("bbbbbbbb-0000-4000-8000-00000000000%1").arg(i);
  }
  // One list per track: two good codes, none, and a bad one ahead of a good one. The parser should
  // take the first that is well formed, so track 3 skips its first entry.
  r.isrcs = {{"GBAYE0400001", "USAAA0400001"}, {}, {"not an isrc", "GBAYE0400003"}};
  return r;
}

TEST(MusicBrainzAnswer, TheReleasesIdsAreKeptForTheTags) {
  QString error;
  const auto answer =
      ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, {WithIds()}), kDiscId, 3, &error);
  ASSERT_TRUE(answer) << error.toStdString();
  ASSERT_EQ(answer->releases.size(), 1);
  const qm::metadata::DiscMetadata& m = answer->releases[0].metadata;
  // WithIds() sets neither this id nor the catalogue number "CAT 1"; both come from the helpers
  // that build the answer.
  EXPECT_EQ(m.release.releaseId, "0b3a6e1c-0000-4000-8000-000000000001");
  EXPECT_EQ(m.release.releaseGroupId, kGroup);
  EXPECT_EQ(m.release.albumArtistIds, QStringList{kArtist});
  EXPECT_EQ(m.release.date, "2004-06-01");
  // The tags get the bare label, without the " / CD" that Release::label adds for display. In the
  // same way the date above is kept whole, not cut to its year.
  EXPECT_EQ(m.release.label, "Tidewater");
  EXPECT_EQ(m.release.catalogNumber, "CAT 1");
  EXPECT_EQ(m.catalog.value, "5012345678900");
  const struct {
    int number;
    const char* isrc;  // the first well-formed one
  } rows[] = {{1, "GBAYE0400001"}, {2, ""}, {3, "GBAYE0400003"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.number);
    const qm::metadata::TrackMetadata* t = m.Track(row.number);
    // Stops the test here when the track is missing, since the pointer is dereferenced right
    // after.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recordingId, QString("aaaaaaaa-0000-4000-8000-00000000000%1").arg(row.number));
    EXPECT_EQ(t->releaseTrackId, QString("bbbbbbbb-0000-4000-8000-00000000000%1").arg(row.number));
    EXPECT_EQ(t->isrc.value, row.isrc);
  }
}

TEST(MusicBrainzAnswer, IdsThatAreNotMusicBrainzIdsAreLeftOut) {
  const struct {
    const char* name;
    // Spoils one id of a fresh WithIds() release. The values tried are a file path, upper-case
    // digits, an id cut short with a line break at its end, and 5000 letters.
    void (*spoil)(MbRelease&);
  } cases[] = {
      {"release group", [](MbRelease& r) { r.releaseGroupId = "../../etc/passwd"; }},
      {"artist", [](MbRelease& r) { r.artistId = "7E1F0A2B-2222-4222-8222-00000000000B"; }},
      {"recording", [](MbRelease& r) { r.recordingIds[0] = "aaaaaaaa-0000-4000-8000\n"; }},
      {"release track", [](MbRelease& r) { r.trackIds[0] = QString(5000, 'b'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MbRelease r = WithIds();
    c.spoil(r);
    QString error;
    const auto answer = ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, {r}), kDiscId, 3, &error);
    ASSERT_TRUE(answer) << error.toStdString();
    ASSERT_EQ(answer->releases.size(), 1);  // the release stays, without the id
    const qm::metadata::DiscMetadata& m = answer->releases[0].metadata;
    // Counts the empty ids among the four kinds. Exactly one shows that the spoilt id was dropped
    // and the other three survived, without a separate check per case.
    const int spoilt =
        int(m.release.releaseGroupId.isEmpty()) + int(m.release.albumArtistIds.isEmpty()) +
        int(m.Track(1)->recordingId.isEmpty()) + int(m.Track(1)->releaseTrackId.isEmpty());
    EXPECT_EQ(spoilt, 1);
    // Track 1's bad id must not cost track 2 its own.
    EXPECT_FALSE(m.Track(2)->recordingId.isEmpty());
    EXPECT_TRUE(answer->notes.join('|').contains("not a MusicBrainz id"));
  }
}

TEST(MusicBrainzAnswer, SeveralReleasesAndAFuzzyListKeepTheirOrder) {
  MbRelease second = Album();
  second.title = "Harbour Lights (Deluxe)";
  second.country = "US";
  // A date may be a bare year, which then serves as the year unchanged.
  second.date = "2005";
  QString error;
  const auto exact =
      ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, {Album(), second}), kDiscId, 3, &error);
  ASSERT_TRUE(exact);
  ASSERT_EQ(exact->releases.size(), 2);
  EXPECT_EQ(exact->releases[1].title, "Harbour Lights (Deluxe)");
  EXPECT_EQ(exact->releases[1].year, "2005");
  // Pins the one-line description: title, artist, then year, country and label in brackets. It is
  // what tells two pressings of one album apart.
  EXPECT_EQ(DescribeRelease(exact->releases[1]),
            "Harbour Lights (Deluxe) - The Quays (2005, US, Tidewater / CD)");

  MbRelease fuzzy = Album();
  fuzzy.discId.clear();  // a TOC match lists no disc ids
  // No medium can be picked by disc id here, yet the release has to be accepted, since its medium
  // has the three tracks asked for.
  const auto list = ParseMusicBrainz(qm::test::MbFuzzyAnswer({fuzzy}), kDiscId, 3, &error);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->releases.size(), 1);
  EXPECT_EQ(list->releases[0].metadata.tracks.size(), 3);
}

TEST(MusicBrainzAnswer, TheMediumWithTheDiscIsChosenOnAMultiDiscRelease) {
  QJsonObject release = qm::test::MbReleaseJson(Album(2));
  QJsonArray media = release["media"].toArray();
  // Qt's JSON values are copies, so a change deep inside has to be written back level by level:
  // the track into the list, the list into the medium, the medium into the release.
  QJsonObject other = qm::test::MbReleaseJson(Album(3))["media"].toArray()[0].toObject();
  QJsonObject disc2 = other;
  disc2["discs"] = QJsonArray{QJsonObject{{"id", kDiscId}}};
  QJsonObject tracks0 = disc2["tracks"].toArray()[0].toObject();
  // A title of its own lets the last check see which medium was read.
  tracks0["title"] = "Second disc opener";
  QJsonArray tracks = disc2["tracks"].toArray();
  tracks[0] = tracks0;
  disc2["tracks"] = tracks;
  QJsonObject disc1 = media[0].toObject();
  // The first medium carries another disc's id, and it has two tracks where three are asked for.
  disc1["discs"] = QJsonArray{QJsonObject{{"id", "another-disc-id-000000000000"}}};
  release["media"] = QJsonArray{disc1, disc2};
  const QByteArray json =
      QJsonDocument(QJsonObject{{"id", kDiscId}, {"releases", QJsonArray{release}}}).toJson();
  QString error;
  const auto answer = ParseMusicBrainz(json, kDiscId, 3, &error);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->releases.size(), 1);
  EXPECT_EQ(answer->releases[0].metadata.Track(1)->title.value, "Second disc opener");
}

TEST(MusicBrainzAnswer, ReleasesThatDoNotFitTheDiscAreLeftOutWithANote) {
  struct Case {
    const char* name;
    MbRelease release;
    const char* note;
  };
  MbRelease renumbered = Album();
  const Case cases[] = {
      {"two tracks for three", Album(2), "lists 2 tracks, the disc has 3"},
      {"ten thousand tracks", Album(10000), "lists 10000 tracks, the disc has 3"},
  };
  for (const Case& c : cases) {
    // The release that does not fit comes first, so the test also shows that dropping it does not
    // end the reading: the good one behind it is still returned.
    QVector<MbRelease> both{c.release, Album()};
    QString error;
    const auto answer = ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, both), kDiscId, 3, &error);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->releases.size(), 1) << c.name;
    EXPECT_TRUE(answer->notes.join('|').contains(c.note))
        << c.name << ": " << answer->notes.join('|').toStdString();
  }
  QJsonObject release = qm::test::MbReleaseJson(Album());
  QJsonObject medium = release["media"].toArray()[0].toObject();
  QJsonArray tracks = medium["tracks"].toArray();
  QJsonObject t = tracks[2].toObject();
  // Positions become 1, 2, 1. The count is still three, so the count check passes and only a check
  // of the numbers themselves can notice that there is no track 3.
  t["position"] = 1;  // two first tracks
  tracks[2] = t;
  medium["tracks"] = tracks;
  release["media"] = QJsonArray{medium};
  QString error;
  const auto answer = ParseMusicBrainz(
      QJsonDocument(QJsonObject{{"releases", QJsonArray{release}}}).toJson(), kDiscId, 3, &error);
  ASSERT_TRUE(answer);
  // The answer as a whole is sound, so the result is an empty list with a note and not an error.
  EXPECT_TRUE(answer->releases.isEmpty());
  EXPECT_TRUE(answer->notes.join('|').contains("numbers its tracks wrongly"));
}

TEST(MusicBrainzAnswer, MalformedAnswersAreRefusedWithAReason) {
  // Some bodies are broken JSON, others are well-formed but of the wrong shape, such as an array
  // at the top or text where the list of releases belongs. The 5000 nested brackets are balanced,
  // so it is their depth that has to be refused.
  const struct {
    const char* name;
    QByteArray body;
  } cases[] = {
      {"empty", ""},
      {"cut short", qm::test::MbDiscAnswer(kDiscId, {Album()}).left(120)},
      {"not json", "<html><body>Bad gateway</body></html>"},
      {"an array", "[1,2,3]"},
      {"releases not a list", R"({"id":"x","releases":"none"})"},
      {"nested too deep", QByteArray(5000, '[') + QByteArray(5000, ']')},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(ParseMusicBrainz(c.body, kDiscId, 3, &error)) << c.name;
    // The reason names its server because a failed lookup shows it to the user after "Disc lookup
    // failed: ", possibly next to GnuDB's.
    EXPECT_TRUE(error.startsWith("MusicBrainz sent")) << c.name << ": " << error.toStdString();
  }
}

TEST(MusicBrainzAnswer, HugeFieldsAreCutAndControlCharactersRemoved) {
  MbRelease album = Album();
  album.title = QString(100000, QChar('A'));
  // A control character turns into a space and runs of spaces shrink to one, so \x01 and the blank
  // after it leave a single space. Of the terminal sequence only the escape character goes; "[31m"
  // stays as plain text.
  album.artist = "The\x01 Quays\x1b[31m";
  // Line feed, tab and the C1 control U+0085 each part two words here, so deleting them without
  // putting in a space would glue the words together.
  album.titles[0] = "Line\nbreak\tand\u0085next";
  QString error;
  const auto answer =
      ParseMusicBrainz(qm::test::MbDiscAnswer(kDiscId, {album}), kDiscId, 3, &error);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->releases.size(), 1);
  const Release& r = answer->releases[0];
  EXPECT_EQ(r.title.size(), kMaxFieldChars);
  EXPECT_EQ(r.artist, "The Quays [31m");
  EXPECT_EQ(r.metadata.Track(1)->title.value, "Line break and next");
  // Joined into one text, so a note can be looked for without knowing its place in the list.
  const QString notes = answer->notes.join('|');
  EXPECT_TRUE(notes.contains(QString("an album title cut to %1 characters").arg(kMaxFieldChars)))
      << notes.toStdString();
  EXPECT_TRUE(notes.contains("control characters removed from an album artist"))
      << notes.toStdString();
}

TEST(CddbQueryAnswer, ExactInexactAndNoMatches) {
  // Code 200 carries its match on the status line itself, while 210 and 211 are followed by lines
  // of matches up to a single dot. Code 202 is a valid answer with an empty list, not an error.
  // The inexact case also ends its lines with a bare \n and has an upper-case disc id, expected
  // back in lower case.
  const struct {
    const char* name;
    QByteArray body;
    QStringList expected;  // "category/discid/title"
  } cases[] = {
      {"exact",
       "200 rock 2a0a8c04 The Quays / Harbour Lights\r\n",
       {"rock/2a0a8c04/The Quays / Harbour Lights"}},
      {"several",
       "210 Found exact matches, list follows (until terminating `.')\r\nrock 2a0a8c04 A / B\r\n"
       "misc 2a0a8c05 C / D\r\n.\r\n",
       {"rock/2a0a8c04/A / B", "misc/2a0a8c05/C / D"}},
      {"inexact",
       "211 Found inexact matches, list follows (until terminating `.')\nfolk 1234ABCD E / F\n.\n",
       {"folk/1234abcd/E / F"}},
      {"none", "202 No match found\r\n", {}},
  };
  for (const auto& c : cases) {
    QString error;
    const auto answer = ParseCddbQuery(c.body, &error);
    ASSERT_TRUE(answer) << c.name << ": " << error.toStdString();
    QStringList got;
    for (const CddbMatch& m : answer->matches) got << m.category + '/' + m.discId + '/' + m.title;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(CddbQueryAnswer, ErrorsAndNonsenseAreRefused) {
  // Besides real error codes and non-CDDB text, the list has a 200 whose line lacks a proper id
  // and title, and a status broken by a line end: "20\n 9" must not be read as a three-digit code.
  for (const QByteArray& body :
       {QByteArray("403 Database entry is corrupt\r\n"), QByteArray("500 Command syntax error\r\n"),
        QByteArray("<html>"), QByteArray(""), QByteArray("200 only-words here\r\n"),
        QByteArray("20\n 9")}) {
    QString error;
    EXPECT_FALSE(ParseCddbQuery(body, &error)) << body.constData();
    EXPECT_TRUE(error.startsWith("GnuDB")) << error.toStdString();
  }
}

TEST(CddbReadAnswer, AnEntryGivesAlbumArtistYearGenreAndTitles) {
  // After C++ unescaping, title 2 holds the entry's own escapes: \" stands for a quote and \n for
  // a line break. The parser resolves them, and the line break then becomes a space, which gives:
  // Song "2" again.
  const QByteArray body =
      qm::test::CddbEntry("rock", "2a0a8c03", "The Quays / Harbour Lights",
                          {"Song 1", "Song \\\"2\\\"\\nagain", "Song 3"}, "2004");
  QString error;
  QStringList notes;
  const auto r = ParseCddbRead(body, 3, &error, &notes);
  ASSERT_TRUE(r) << error.toStdString();
  // The id joins category and disc id, since a CDDB entry is addressed by both together.
  EXPECT_EQ(r->id, "rock/2a0a8c03");
  EXPECT_EQ(r->artist, "The Quays");
  EXPECT_EQ(r->title, "Harbour Lights");
  EXPECT_EQ(r->year, "2004");
  EXPECT_EQ(r->metadata.genre.value, "Rock");
  EXPECT_EQ(r->metadata.album.source, Source::GnuDb);
  ASSERT_EQ(r->metadata.tracks.size(), 3);
  EXPECT_EQ(r->metadata.Track(2)->title.value, "Song \"2\" again");
  EXPECT_EQ(r->metadata.Track(2)->title.source, Source::GnuDb);
}

TEST(CddbReadAnswer, LongValuesContinueOnTheNextLineAndCompilationsNameTrackArtists) {
  QByteArray body =
      qm::test::CddbEntry("misc", "0f00aa02", "Various / Harbour ", {"Ann / One", "Bo / Two"});
  // Puts a second DTITLE line before DYEAR, so the value is "Various / Harbour " followed by
  // "Mix". The trailing space has to survive until the lines are joined; trimming each line first
  // would give "HarbourMix".
  body.replace("DYEAR=", "DTITLE=Mix\r\nDYEAR=");
  QString error;
  const auto r = ParseCddbRead(body, 2, &error, nullptr);
  ASSERT_TRUE(r) << error.toStdString();
  EXPECT_EQ(r->title, "Harbour Mix");
  EXPECT_EQ(r->artist, "Various");
  // A track title with " / " in it is split like the album line: "Ann / One" gives the artist Ann
  // and the title One.
  EXPECT_EQ(r->metadata.Track(1)->title.value, "One");
  EXPECT_EQ(r->metadata.TrackArtist(1).value, "Ann");
  EXPECT_EQ(r->metadata.TrackArtist(2).value, "Bo");
}

// Entries are UTF-8 or Latin-1 line by line: a UTF-8 entry with one Latin-1 line keeps its
// UTF-8, and a value continued over lines is decoded whole when the lines join into UTF-8.
TEST(CddbReadAnswer, EachLineIsDecodedAsUtf8WhenValidElseAsLatin1) {
  // The first three fields are raw bytes as the server sends them; the last three are the expected
  // texts, written in UTF-8. In the split case neither \xc3 nor \xb6 is valid by itself, but
  // joined they form one character. In the last case the joined bytes are not valid UTF-8, so the
  // lines are decoded separately and \xe9 is read as Latin-1.
  const struct {
    const char* name;
    QByteArray dtitle, dtitleMore, title1;
    const char *artist, *album, *track1;
  } cases[] = {
      {"utf-8", "Bj\xc3\xb6rk Gu\xc3\xb0mundsd\xc3\xb3ttir / Album", "", "T",
       "Bj\xc3\xb6rk Gu\xc3\xb0mundsd\xc3\xb3ttir", "Album", "T"},
      {"latin-1", "Bj\xf6rk Gu\xf0mundsd\xf3ttir / Album", "", "T",
       "Bj\xc3\xb6rk Gu\xc3\xb0mundsd\xc3\xb3ttir", "Album", "T"},
      {"utf-8 with one latin-1 title", "Mot\xc3\xb6rhead / Ace of Spades", "", "Caf\xe9",
       "Mot\xc3\xb6rhead", "Ace of Spades", "Caf\xc3\xa9"},
      {"latin-1 with one utf-8 title", "Mot\xf6rhead / Ace of Spades", "", "Caf\xc3\xa9",
       "Mot\xc3\xb6rhead", "Ace of Spades", "Caf\xc3\xa9"},
      {"a character split over two lines", "Mot\xc3", "\xb6rhead / Ace", "T", "Mot\xc3\xb6rhead",
       "Ace", "T"},
      {"a value continued in the other encoding", "Mot\xc3\xb6rhead / Caf", "\xe9 Society", "T",
       "Mot\xc3\xb6rhead", "Caf\xc3\xa9 Society", "T"},
  };
  for (const auto& c : cases) {
    QByteArray body = qm::test::CddbEntry("misc", "01000001", c.dtitle, {c.title1});
    // Cases without a continuation add no second DTITLE line, so they test the plain entry.
    if (!c.dtitleMore.isEmpty()) body.replace("DYEAR=", "DTITLE=" + c.dtitleMore + "\r\nDYEAR=");
    QString error;
    const auto r = ParseCddbRead(body, 1, &error, nullptr);
    ASSERT_TRUE(r) << c.name << ": " << error.toStdString();
    EXPECT_EQ(r->artist, QString::fromUtf8(c.artist)) << c.name;
    EXPECT_EQ(r->title, QString::fromUtf8(c.album)) << c.name;
    EXPECT_EQ(r->metadata.Track(1)->title.value, QString::fromUtf8(c.track1)) << c.name;
  }
}

TEST(CddbReadAnswer, WrongTrackCountsAndErrorsAreRefused) {
  // Unlike a MusicBrainz release that does not fit, a CDDB entry is the whole answer, so a wrong
  // track count is an error and not a note. The bad number case has three title lines, as many as
  // the disc has tracks, and fails because "x" is no number. Code 401 gets wording of its own,
  // while 402 is passed on with the server's text.
  const struct {
    const char* name;
    QByteArray body;
    const char* error;
  } cases[] = {
      {"too few", qm::test::CddbEntry("rock", "01", "A / B", {"One"}),
       "lists 1 tracks, the disc has 3"},
      {"ten thousand", qm::test::CddbEntry("rock", "01", "A / B", QList<QByteArray>(10000, "x")),
       "lists 10000 tracks, the disc has 3"},
      {"bad number", "210 rock 01000001 entry\nTTITLE0=a\nTTITLEx=b\nTTITLE2=c\n.\n",
       "lists unnumbered tracks"},
      {"not found", "401 rock 01000001 No such CD entry in database\r\n",
       "GnuDB has no such entry"},
      {"server error", "402 Server error\r\n", "GnuDB answered 402 Server error"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(ParseCddbRead(c.body, 3, &error, nullptr)) << c.name;
    EXPECT_TRUE(error.contains(c.error)) << c.name << ": " << error.toStdString();
  }
}

TEST(LookupText, CleanFieldKeepsOrdinaryTextAndTrimsTheRest) {
  // The control characters are written as separate literals because a hex escape takes in each hex
  // digit that follows: "\x07B" would be one character, not two. 0x9b is added as a QChar since
  // that byte alone is not valid UTF-8.
  const struct {
    const char* name;
    QString in, out;
  } cases[] = {
      {"plain", "Harbour Lights", "Harbour Lights"},
      {"outer spaces", "  Harbour   Lights ", "Harbour Lights"},
      {"controls",
       QString("A\x07"
               "B\x7f"
               "C") +
           QChar(0x9b) + "D",
       "A B C D"},
      {"non-latin", QString::fromUtf8("\xe6\xb8\xaf\xe3\x81\xae\xe7\x81\xaf"),
       QString::fromUtf8("\xe6\xb8\xaf\xe3\x81\xae\xe7\x81\xaf")},
  };
  // Without a list for notes the field is still cleaned; the caller just gets no report of it.
  for (const auto& c : cases) EXPECT_EQ(CleanField(c.in, "x", nullptr), c.out) << c.name;
  QString emoji;
  // Each emoji takes two UTF-16 units, so the text is twice the limit and has to be cut somewhere
  // among the pairs.
  for (int i = 0; i < kMaxFieldChars; ++i) emoji += QString::fromUtf8("\xf0\x9f\x8e\xb5");
  const QString cut = CleanField(emoji, "x", nullptr);
  // At most the limit, not exactly: keeping a pair whole may cost one unit. A cut that ended on
  // the first half of a pair would leave an invalid character at the end.
  EXPECT_LE(cut.size(), kMaxFieldChars);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

}  // namespace
