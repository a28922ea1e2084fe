// The window's online lookup of the listed disc, against a local server playing MusicBrainz.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "answers.h"
#include "choicepictures.h"
#include "cregister.h"
#include "disclookupview.h"
#include "fakehttpserver.h"
#include "mbserver.h"
#include "mediaprobe.h"
#include "outputformat.h"
#include "settingvalues.h"
#include "testimage.h"
#include "trackrow.h"
#include "waiting.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

// Runs the program's window over a three-track disc image while a local HTTP server stands in for
// the disc databases and the cover archive. A test fills the fixture's answer fields, opens the
// window, waits for the looked-up text or cover to appear, and then checks the list, the dialogs,
// the ripped files or the requests the server recorded. The fields must be set before the window
// opens, because the lookup starts with it and the server's thread reads them. The environment
// variables lead the lookups to the server and the cache into the test's own folder, so a reopened
// window finds what an earlier one cached.
class LookupWindowTest : public WindowTest {
 protected:
  // The initialisers call m_server.BaseUrl(), which works because m_server is declared ahead of
  // the ScopedEnv members and is therefore built first. The body replaces the base fixture's disc
  // and image before a test can open the window.
  LookupWindowTest()
      : m_mbUrl("QUILLMERE_MUSICBRAINZ_URL", m_server.BaseUrl().toLatin1()),
        m_gnuUrl("QUILLMERE_GNUDB_URL", m_server.BaseUrl().toLatin1()),
        m_cache("XDG_CACHE_HOME", QByteArray::fromStdString(dir.File("cache"))),
        m_coverUrl("QUILLMERE_COVERART_URL", m_server.BaseUrl().toLatin1()) {
    // A pressed disc without CD-TEXT, as most are.
    disc = AudioDisc({3.0, 2.0, 1.5});
    // Must follow the new disc, as the image is written from it.
    image = WriteFixture(dir.path(), "album", disc);
    // As a user's first start: the lookup is on.
    settings::CRegister().REGDeleteSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                           settings::kLookupOnlineValue);
  }

  // The suffix goes on each track title but not on the album title, so releases of the same name
  // can be told apart in the list: " (US)" gives "Pier (US)".
  static MbRelease Release(const QString& title, const QString& country, const QString& suffix) {
    return QuaysRelease(title, country, {"Pier" + suffix, "Lantern" + suffix, "Ebb Tide" + suffix});
  }

  // Reads the rows afresh at each call, so it can be polled inside WaitUntil. Before a lookup
  // fills them in, the three rows give three empty strings, not an empty list.
  QStringList Titles() {
    QStringList titles;
    for (int i = 0; i < C().lsTracks->topLevelItemCount(); ++i)
      titles << C().lsTracks->topLevelItem(i)->text(cd::kTitleColumn);
    return titles;
  }
  // The whole line: the label elides a long one and keeps it whole in its tooltip.
  QString LookupLine() { return C().lblLookup->isHidden() ? QString() : C().lblLookup->toolTip(); }

  // Tests fill this and the answer fields below before opening the window, ahead of its first
  // request.
  QVector<MbRelease> m_releases;  // read by the server's thread
  // When set, each request gets a response that never ends, cover requests included.
  bool m_silent = false;
  // Status of a disc answer that has releases, and of the reply to other paths; an empty release
  // list gives 404 whatever this says.
  int m_status = 200;
  // The cover answer for releases without an entry in m_coverOf; by default the archive has none.
  HttpResponse m_cover{404, "Not Found", "text/plain"};
  QMap<QByteArray, HttpResponse> m_coverOf;  // by release id; the others get m_cover
  // The order of the checks matters: silence wins over everything, then covers, then the paths
  // that are no MusicBrainz disc lookup, and what remains is a disc id to answer. The handler
  // captures this, so the fields it reads are declared before the server: they exist before it
  // starts and outlive it.
  FakeHttpServer m_server{[this](const HttpRequest& r) {
    if (m_silent) return HttpResponse{200, {}, {}, true};
    // The prefix has 9 characters and the ending 10, so taking 19 off the length leaves the id:
    // "/release/abc/front-500" has 22 characters, and mid(9, 3) gives "abc".
    if (r.target.startsWith("/release/") && r.target.endsWith("/front-500"))
      return m_coverOf.value(r.target.mid(9, r.target.size() - 19), m_cover);
    // The GnuDB address points here as well; its queries get the CDDB reply for no match, so that
    // titles can only come from the MusicBrainz answer.
    if (!r.Path().startsWith("/ws/2/discid/"))
      return HttpResponse{m_status, "202 No match found\r\n", "text/plain"};
    // "/ws/2/discid/" is 13 characters long; the rest of the path is the disc id.
    const QString discId = QString::fromLatin1(r.Path().mid(13));
    // A copy, so the server's thread never writes to m_releases. Each release takes on the id that
    // was asked for, which makes the answer fit whatever disc the image holds.
    QVector<MbRelease> list = m_releases;
    for (MbRelease& release : list) release.discId = discId;
    // With no releases the answer is 404, even when m_status is 200.
    return HttpResponse{list.isEmpty() ? 404 : m_status, MbDiscAnswer(discId, list)};
  }};
  // Must stay below m_server, since members are built in the order of their declaration and these
  // need its address.
  ScopedEnv m_mbUrl, m_gnuUrl, m_cache, m_coverUrl;
};

TEST_F(LookupWindowTest, TheListShowsAtOnceAndTheLookedUpTitlesFillItIn) {
  m_releases = {Release("Harbour Lights", "GB", "")};
  OpenWindow();
  // Not waited for: the rows have to be there as soon as the window is open, with the lookup still
  // running.
  ASSERT_EQ(C().lsTracks->topLevelItemCount(), 3);
  EXPECT_EQ(LookupLine(), cd::kLookingUpText);
  EXPECT_EQ(C().txtCDArtist->text(), "Unknown Artist");

  ASSERT_TRUE(WaitUntil([this] {
    return Titles() == QStringList{"Pier", "Lantern", "Ebb Tide"};
  })) << Titles().join('|').toStdString();
  EXPECT_EQ(C().txtCDArtist->text(), "The Quays");
  EXPECT_EQ(C().txtCDAlbum->text(), "Harbour Lights");
  // A single match leaves nothing to choose, so the line goes away.
  EXPECT_EQ(LookupLine(), QString());
  EXPECT_EQ(C().lsTracks->headerItem()->text(cd::kTitleColumn), "Title");

  C().lsTracks->setCurrentItem(C().lsTracks->topLevelItem(1));
  // The signal is emitted directly, without mouse events. Row 1 is the second track, hence
  // "Lantern" as the title played.
  emit C().lsTracks->itemDoubleClicked(C().lsTracks->topLevelItem(1), 0);
  EXPECT_TRUE(WaitUntil([this] { return Variable("TrackTitle") == QLatin1String("Lantern"); }))
      << Variable("TrackTitle").toStdString();
  EXPECT_TRUE(BoxTexts().empty());
}

// A square of one colour, as a cover archive's JPEG.
QByteArray CoverJpeg() {
  // Tests call this again to get the expected bytes, so the encoding has to come out the same each
  // time.
  return ImageBytes("JPEG", {300, 300}, qRgb(230, 120, 20));
}

TEST_F(LookupWindowTest, TheStripShowsTheReleasesCoverInPlaceOfTheDisc) {
  const struct {
    const char* name;
    HttpResponse cover;
    bool shown;
  } cases[] = {{"a cover", {200, CoverJpeg(), "image/jpeg"}, true},
               {"none in the archive", {404, "Not Found", "text/plain"}, false},
               {"a page called a picture", {200, "<html></html>", "image/jpeg"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one cache folder; without this a later case could show the cover that the
    // first one stored.
    QDir(QString::fromStdString(dir.File("cache"))).removeRecursively();
    m_releases = {Release("Harbour Lights", "GB", "")};
    m_cover = c.cover;
    OpenWindow();
    const auto shown = [this] { return SkinProperty("coverImage", "visible").toBool(); };
    const auto asked = [this] {
      for (const HttpRequest& r : m_server.Requests())
        if (r.target.endsWith("/front-500")) return true;
      return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return asked() && (!c.shown || shown()); }));
    WaitUntil([this] { return C().txtCDAlbum->text() == "Harbour Lights"; });
    EXPECT_EQ(shown(), c.shown);
    // Compares two truths, so it checks both ways: the variable names the cached file when a cover
    // is shown, and must not name it otherwise.
    EXPECT_EQ(Variable("Cover").endsWith("/Quillmere/covers/" + m_releases[0].id + ".jpg"), c.shown)
        << Variable("Cover").toStdString();
    CloseWindow();
  }
}

TEST_F(LookupWindowTest, ARipNamesAndTagsItsFilesWithWhatTheLookupFound) {
  m_releases = {Release("Harbour Lights", "GB", "")};
  OpenWindow();
  ASSERT_TRUE(WaitUntil([this] {
    return Titles() == QStringList{"Pier", "Lantern", "Ebb Tide"};
  })) << Titles().join('|').toStdString();
  const QString out = QString::fromStdString(dir.File("Ripped"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[FormatIndex(OutputFormat::Flac)]->setChecked(true);
  C().txtFileNames->setText("{albumartist}/{album}/{nn} - {title}");
  C().lsTracks->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // The files are looked for right after this, so the test relies on the command returning only
  // when the rip is done.
  Command("IDC_FS_ExtractBtn");

  QStringList files;
  for (QDirIterator it(out, {"*.flac"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    files << QDir(out).relativeFilePath(it.next());
  // Only row 1 was ticked, so there is exactly one file, and {nn} gives the track's place on the
  // disc, 02, not its place in the rip.
  ASSERT_EQ(files, QStringList{"The Quays/Harbour Lights/02 - Lantern.flac"});
  auto tags = qm::test::ProbeMedia(out + "/" + files[0]).tags;
  EXPECT_EQ(tags["title"], "Lantern");
  EXPECT_EQ(tags["artist"], "The Quays");
  EXPECT_EQ(tags["album"], "Harbour Lights");
  EXPECT_EQ(tags["date"], "2004-06-01");  // the release's full date
}

TEST_F(LookupWindowTest, SeveralReleasesWaitBehindALinkAndTheChoiceIsRemembered) {
  m_releases = {Release("Harbour Lights", "GB", ""), Release("Harbour Lights", "US", " (US)"),
                Release("Harbour Lights", "JP", " (JP)")};
  // Gives each release an id of its own, ending in 100, 101 and 102, so that a remembered choice
  // can point to one of them.
  for (int i = 0; i < m_releases.size(); ++i)
    m_releases[i].id = QStringLiteral("0b3a6e1c-0000-4000-8000-00000000010%1").arg(i);
  // An index from 0 into the chooser's items: 1 picks the US release.
  dialogs.choiceAnswers = {1};
  const QString link = QStringLiteral("3 releases match \u2013 choose");
  // No chooser at start: the first release fills the list, and the link offers the others.
  OpenWindow();
  // The rows exist with empty titles until the answer arrives, so the first non-empty title marks
  // the end of the lookup.
  ASSERT_TRUE(WaitUntil([this] { return !Titles().first().isEmpty(); }));
  EXPECT_EQ(Titles(), (QStringList{"Pier", "Lantern", "Ebb Tide"}));
  EXPECT_TRUE(dialogs.choices.empty());
  EXPECT_EQ(LookupLine(), link);
  // Listing the disc again (the drive chosen again) asks nothing either.
  Command("IDC_FS_ShowExtract");
  EXPECT_TRUE(dialogs.choices.empty());
  EXPECT_EQ(LookupLine(), link);

  // The link opens the chooser; the release chosen fills the list.
  emit C().lblLookup->linkActivated(QStringLiteral("choose"));
  // Checked without waiting, as the chooser opens and is answered within the emit above.
  ASSERT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(dialogs.choices[0].prompt, cd::kChooseReleasePrompt);
  EXPECT_EQ(dialogs.choices[0].items,
            (QStringList{"Harbour Lights - The Quays (2004, GB, Tidewater / CD)",
                         "Harbour Lights - The Quays (2004, US, Tidewater / CD)",
                         "Harbour Lights - The Quays (2004, JP, Tidewater / CD)"}));
  EXPECT_EQ(Titles(), (QStringList{"Pier (US)", "Lantern (US)", "Ebb Tide (US)"}));

  // After a restart the choice comes back from the cache, still without asking.
  CloseWindow();
  OpenWindow();
  ASSERT_TRUE(WaitUntil([this] { return Titles().first() == "Pier (US)"; }))
      << Titles().join('|').toStdString();
  EXPECT_EQ(Titles(), (QStringList{"Pier (US)", "Lantern (US)", "Ebb Tide (US)"}));
  // Still the one choice made before the restart: the chooser has not opened a second time.
  EXPECT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(LookupLine(), link);
}

// The release ids asked of the cover archive, in order.
QStringList CoverRequests(const FakeHttpServer& server) {
  QStringList ids;
  // Splitting "/release/abc/front-500" at the slashes gives an empty part, "release", the id and
  // "front-500", so the id is at index 2.
  for (const HttpRequest& r : server.Requests())
    if (r.target.endsWith("/front-500")) ids << QString::fromLatin1(r.target.split('/').at(2));
  return ids;
}

// Starts each test with three releases for the one disc, so that the chooser's link appears. Tests
// set the covers they want in m_cover or m_coverOf and then call OpenWithLink.
class ReleaseChooserTest : public LookupWindowTest {
 protected:
  ReleaseChooserTest() {
    m_releases = {Release("Harbour Lights", "GB", ""), Release("Harbour Lights", "US", " (US)"),
                  Release("Harbour Lights", "JP", " (JP)")};
    // The ids differ in their last digit only, which keeps their covers apart in m_coverOf, in the
    // cache and in the server's record of requests.
    for (int i = 0; i < m_releases.size(); ++i) {
      m_releases[i].id = QStringLiteral("0b3a6e1c-0000-4000-8000-00000000010%1").arg(i);
      m_ids << m_releases[i].id;
    }
  }
  // Opens the window and waits for the first release to fill the list and the link to show.
  void OpenWithLink() {
    OpenWindow();
    ASSERT_TRUE(WaitUntil([this] { return LookupLine() == ChooseReleaseLinkText(); }));
  }
  // The 3 is the number of releases set up in the constructor; the two must change together.
  static QString ChooseReleaseLinkText() {
    return QStringLiteral("3 releases match \u2013 choose");
  }
  // In the order of m_releases, which is also that of the chooser's items and pictures: index 0 is
  // GB, 1 is US, 2 is JP.
  QStringList m_ids;
};

// A square of one colour as a PNG, told apart from the JPEG by its bytes.
QByteArray CoverPng() {
  return ImageBytes("PNG", {200, 200}, qRgb(20, 60, 200));
}

TEST_F(ReleaseChooserTest, TheChooserShowsEachReleasesCoverAsItComesAndAsksEachReleaseOnce) {
  const QByteArray jpeg = CoverJpeg(), png = CoverPng();
  m_coverOf = {{m_ids[0].toLatin1(), {200, jpeg, "image/jpeg"}},
               {m_ids[2].toLatin1(), {200, png, "image/png"}}};  // the US release has none
  OpenWithLink();
  // The strip's cover of the release shown: the chooser then takes it from the cache.
  ASSERT_TRUE(WaitUntil([this] { return SkinProperty("coverImage", "visible").toBool(); }));
  // Before the chooser opens, only the release that fills the list has been asked about.
  EXPECT_EQ(CoverRequests(m_server), QStringList{m_ids[0]});

  // Starts at -1 so that a callback that never ran cannot pass for a chooser that opened with 0
  // pictures.
  int atOpen = -1;
  dialogs.onChoice = [&atOpen](const ChoicePictures& pictures) {
    // The chooser opens before any cover is in: they fill it in afterwards.
    atOpen = pictures.Count();
    // Covers come in through the event loop, so the wait has to process events. It stops at two,
    // because the US release falls back to m_cover's 404.
    WaitWithEvents([&pictures] { return pictures.Count() == 2; }, std::chrono::seconds(15));
  };
  dialogs.choiceAnswers = {2};
  emit C().lblLookup->linkActivated(QStringLiteral("choose"));
  ASSERT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(atOpen, 0);
  // Pictures keep their release's place: the US release leaves an empty entry in the middle
  // instead of moving the PNG up.
  EXPECT_EQ(dialogs.choices[0].pictures, (std::vector<QByteArray>{jpeg, {}, png}));
  // The choice fills the list as without covers.
  EXPECT_EQ(Titles(), (QStringList{"Pier (JP)", "Lantern (JP)", "Ebb Tide (JP)"}));
  // The chooser asks for the other two at once: they may reach the server in either order.
  QStringList asked = CoverRequests(m_server);
  // One request from the strip and two from the chooser; a fourth would mean that the GB cover was
  // fetched again.
  ASSERT_EQ(asked.size(), 3);
  EXPECT_EQ(asked[0], m_ids[0]);
  // The first entry stays out of the sort, since the strip's request surely came before the
  // chooser's.
  std::sort(asked.begin() + 1, asked.end());
  QStringList others{m_ids[1], m_ids[2]};
  std::sort(others.begin(), others.end());
  EXPECT_EQ(asked.mid(1), others);

  // Opened again, the chooser has every answer from the cache, the archive's "none" included.
  dialogs.onChoice = [](const ChoicePictures& pictures) {
    WaitWithEvents([&pictures] { return pictures.Count() == 2; }, std::chrono::seconds(15));
  };
  dialogs.choiceAnswers = {0};
  emit C().lblLookup->linkActivated(QStringLiteral("choose"));
  ASSERT_EQ(dialogs.choices.size(), 2u);
  EXPECT_EQ(dialogs.choices[1].pictures, (std::vector<QByteArray>{jpeg, {}, png}));
  EXPECT_EQ(Titles(), (QStringList{"Pier", "Lantern", "Ebb Tide"}));
  // The condition is never true, so this waits the full 200 ms and a late request would still be
  // counted below.
  WaitWithEvents([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(CoverRequests(m_server).size(), 3);
}

TEST_F(ReleaseChooserTest, WithLookupsTurnedOffTheChooserAsksForNoCover) {
  m_cover = {200, CoverJpeg(), "image/jpeg"};
  OpenWithLink();
  // Waits for the strip's cover so that no fetch is still under way when the requests are counted.
  ASSERT_TRUE(WaitUntil([this] { return SkinProperty("coverImage", "visible").toBool(); }));
  // Takes effect in the open window at once, without Apply.
  C().chkLookupOnline->setChecked(false);
  const int before = m_server.RequestCount();
  int atOpen = -1;
  dialogs.onChoice = [&atOpen](const ChoicePictures& pictures) {
    // Long enough for a fetch started here, or a cached cover, to come in.
    WaitWithEvents([] { return false; }, std::chrono::milliseconds(300));
    atOpen = pictures.Count();
  };
  dialogs.choiceAnswers = {1};
  emit C().lblLookup->linkActivated(QStringLiteral("choose"));
  ASSERT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(atOpen, 0);
  // Even the GB cover, fetched for the strip a moment ago, stays out of the chooser.
  EXPECT_EQ(dialogs.choices[0].pictures, (std::vector<QByteArray>{{}, {}, {}}));
  EXPECT_EQ(Titles(), (QStringList{"Pier (US)", "Lantern (US)", "Ebb Tide (US)"}));
  // Taken after the choice, so it also shows that filling the list with another release sends
  // nothing.
  EXPECT_EQ(m_server.RequestCount(), before);
}

TEST_F(ReleaseChooserTest, ACoverThatNeverComesHoldsUpNeitherTheOthersNorTheChoice) {
  // The GB release's cover never ends; the others answer at once.
  m_coverOf = {{m_ids[0].toLatin1(), {200, {}, {}, true}},
               {m_ids[1].toLatin1(), {200, CoverJpeg(), "image/jpeg"}}};
  // Waits for the link only. Waiting for the strip's cover as well would never succeed here, as
  // the GB cover does not end.
  OpenWithLink();
  dialogs.onChoice = [this](const ChoicePictures& pictures) {
    // One picture is all that can come: GB hangs and JP gets a 404. The three requests make sure
    // that the others were asked for despite the hanging one.
    WaitWithEvents([&] { return pictures.Count() == 1 && CoverRequests(m_server).size() >= 3; },
                   std::chrono::seconds(15));
  };
  dialogs.choiceAnswers = {1};
  emit C().lblLookup->linkActivated(QStringLiteral("choose"));
  ASSERT_EQ(dialogs.choices.size(), 1u);
  EXPECT_EQ(dialogs.choices[0].pictures, (std::vector<QByteArray>{{}, CoverJpeg(), {}}));
  EXPECT_EQ(Titles(), (QStringList{"Pier (US)", "Lantern (US)", "Ebb Tide (US)"}));
  // The chosen release's cover, which the chooser's fetch left in the cache, shows in the strip.
  ASSERT_TRUE(WaitUntil([this] { return SkinProperty("coverImage", "visible").toBool(); }));
  EXPECT_TRUE(Variable("Cover").endsWith(m_ids[1] + ".jpg")) << Variable("Cover").toStdString();
}

TEST_F(LookupWindowTest, WithTheSettingOffNothingIsSent) {
  m_releases = {Release("Harbour Lights", "GB", "")};
  // Saved before the window opens, because the window takes the setting over at its start.
  ASSERT_TRUE(settings::CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                                   settings::kLookupOnlineValue, "False"));
  OpenWindow();
  EXPECT_FALSE(C().chkLookupOnline->isChecked());
  EXPECT_EQ(C().chkLookupOnline->text(), "Look up disc information online");
  // The condition is never true, so the whole wait passes and a lookup that started late would be
  // counted.
  WaitUntil([] { return false; }, 1500);
  EXPECT_EQ(m_server.RequestCount(), 0);
  EXPECT_EQ(Titles(), (QStringList{"", "", ""}));
  EXPECT_EQ(C().txtCDArtist->text(), "Unknown Artist");
  EXPECT_EQ(C().txtCDAlbum->text(), "Unknown Album");
  EXPECT_EQ(LookupLine(), QString());
}

TEST_F(LookupWindowTest, WithTheSettingOffARipAsksNoDatabaseEither) {
  // Sends AccurateRip's lookups to the same server, so that one request count covers the rip's
  // verification too.
  ScopedEnv arUrl("QUILLMERE_ACCURATERIP_URL", m_server.BaseUrl().toLatin1() + "/accuraterip/");
  ASSERT_TRUE(settings::CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                                   settings::kLookupOnlineValue, "False"));
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("Ripped"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[FormatIndex(OutputFormat::Wav)]->setChecked(true);
  C().lsTracks->topLevelItem(0)->setCheckState(0, Qt::Checked);
  Command("IDC_FS_ExtractBtn");
  ASSERT_TRUE(QFile::exists(out + "/Quillmere rip.log"));
  EXPECT_EQ(m_server.RequestCount(), 0);
  // The row says only that the track was not verified; the reason stands in the log, checked
  // below.
  EXPECT_EQ(C().lsTracks->topLevelItem(0)->text(cd::kAccurateRipColumn), "not verified");
  QFile log(out + "/Quillmere rip.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("not verified: online lookups are off"));
}

TEST_F(LookupWindowTest, AServerThatNeverAnswersLeavesTheWindowResponsive) {
  m_silent = true;
  OpenWindow();
  int ticks = 0;
  // Counts the window's own timer: its ticks come only while the event loop is free, so a lookup
  // that blocked the thread would leave the count low.
  QObject::connect(C().tmrPlaybackPosition, &QTimer::timeout, [&ticks] { ++ticks; });
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The 50 ms poller ran on while the lookup waited.
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(LookupLine(), cd::kLookingUpText);
  EXPECT_EQ(m_server.RequestCount(), 1);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(LookupWindowTest, AFailedLookupIsOneQuietLineAndNothingModal) {
  m_releases = {Release("Harbour Lights", "GB", "")};
  // The release list is not empty, so the handler sends this status instead of its 404 for an
  // unknown disc.
  m_status = 503;
  OpenWindow();
  ASSERT_TRUE(WaitUntil([this] { return LookupLine().startsWith("Disc lookup failed"); }))
      << LookupLine().toStdString();
  EXPECT_TRUE(LookupLine().contains("MusicBrainz answered HTTP 503")) << LookupLine().toStdString();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(dialogs.choices.empty());
  EXPECT_EQ(C().txtCDArtist->text(), "Unknown Artist");
}

// The attached picture's bytes as FFmpeg finds them; empty when there is none.
QByteArray PictureOf(const QString& path, const QString& scratch) {
  // Without its -y option FFmpeg does not overwrite an existing file unasked, and a picture left
  // from the previous call could be taken for this one's.
  QFile::remove(scratch);
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg",
               {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "data", scratch});
  // No picture stream, an error or more than 60 seconds all end here with an empty result. On
  // success "-c copy" leaves the picture's bytes as they were, so the caller can compare them with
  // those served.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  QFile file(scratch);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's rip: gains, the release's id and the cover in every file, cover.jpg in the album's
// folder, the log's lines; the format panel's ReplayGain box, saved by Apply, turns the gains off.
TEST_F(LookupWindowTest, ARipCarriesGainsIdsAndCoverUntilReplayGainIsTurnedOff) {
  m_releases = {Release("Harbour Lights", "GB", "")};
  m_cover = {200, CoverJpeg(), "image/jpeg"};
  const QString scratch = QString::fromStdString(dir.File("picture.bin"));
  const struct {
    const char* name;
    bool replayGain;
  } cases[] = {{"ReplayGain on, as by default", true}, {"ReplayGain off and saved", false}};
  // The order of the cases matters: the second saves the setting as off, and both expect to find
  // the box ticked when the window opens.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    EXPECT_TRUE(C().chkReplayGain->isChecked());  // the saved setting, or the default
    EXPECT_EQ(C().chkReplayGain->text(), "ReplayGain");
    // The rip uses both the titles and the cover, so it must not start before both are in.
    ASSERT_TRUE(WaitUntil([this] {
      return Titles() == QStringList{"Pier", "Lantern", "Ebb Tide"} &&
             SkinProperty("coverImage", "visible").toBool();
    }));
    if (!c.replayGain) {
      C().chkReplayGain->setChecked(false);
      Command("IDC_FS_Apply");
      EXPECT_EQ(settings::CRegister().REGGetSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                                    settings::kReplayGainValue, {}),
                settings::FlagText(false));
    }
    // A folder for each case, so that the second one's checks cannot be met by files from the
    // first.
    const QString out = QString::fromStdString(dir.File(c.replayGain ? "Ripped" : "Ripped again"));
    C().txtExtractPath->setText(out);
    C().optExtractMode[FormatIndex(OutputFormat::Flac)]->setChecked(true);
    C().txtFileNames->setText("{albumartist}/{album}/{nn} - {title}");
    // The third track is left out on purpose: the partial rip brings the log's note about tracks
    // 1, 2 of 3.
    for (int row : {0, 1}) C().lsTracks->topLevelItem(row)->setCheckState(0, Qt::Checked);
    Command("IDC_FS_ExtractBtn");

    const QString album = out + "/The Quays/Harbour Lights";
    for (const char* name : {"01 - Pier.flac", "02 - Lantern.flac"}) {
      SCOPED_TRACE(name);
      const QString file = album + "/" + name;
      const auto tags = qm::test::ProbeMedia(file).tags;
      EXPECT_EQ(tags.value("musicbrainz_albumid"), m_releases[0].id);
      // A MusicBrainz disc id is a 20-byte SHA-1 in a Base64 variant, which always makes 28
      // characters.
      EXPECT_EQ(tags.value("musicbrainz_discid").size(), 28);
      EXPECT_EQ(tags.contains("replaygain_track_gain"), c.replayGain);
      EXPECT_EQ(tags.contains("replaygain_album_gain"), c.replayGain);
      // The embedded picture has to be the served JPEG byte for byte, not encoded anew.
      EXPECT_EQ(PictureOf(file, scratch), m_cover.body);
    }
    QFile cover(album + "/cover.jpg");
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    EXPECT_EQ(cover.readAll(), m_cover.body);
    QFile log(out + "/Quillmere rip.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("MusicBrainz release: " + m_releases[0].id)) << text.toStdString();
    EXPECT_TRUE(text.contains("Cover: ")) << text.toStdString();
    // The note belongs to the album gain, so it must be missing once ReplayGain is off, though
    // that rip is just as partial.
    EXPECT_EQ(text.contains("(over tracks 1, 2 of 3 only: a partial rip)"), c.replayGain)
        << text.toStdString();
    CloseWindow();
  }
  OpenWindow();  // the saved box comes back unticked
  EXPECT_FALSE(C().chkReplayGain->isChecked());
}

}  // namespace
}  // namespace qm::test
