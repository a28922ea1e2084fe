// The track list of the player panel: the disc's tracks, artist and album, and the movie's
// transport buttons that follow them.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace qm {
struct MainControls;
struct MainState;
class IMovie;
}  // namespace qm

namespace qm::cd {

// The movie variable that says whether a track is ticked for ripping: "1" or "0".
inline constexpr char kTracksTickedVariable[] = "_root.TracksTicked";

class TrackList : public QObject {
  Q_OBJECT

 public:
  TrackList(MainControls& controls, MainState& state, IMovie& movie);

  // Rebuilds the list for the current drive, then tells the movie whether anything can play.
  // For a disc image the engine refused, the hint under the list gives the reason instead.
  void RefreshTrackList();
  // Sets artist and album from the CD-TEXT block at lngTagPtr (ended by an empty text) and
  // fills the rows of lTrackCount tracks. A wrong entry is reported and nothing changes.
  void LoadTrackListFromCDText(const char* lngTagPtr, int32_t lTrackCount);
  // Ticks the box of every row.
  void TickAllRows();
  // Removes every row and the disc's artist and album, then tells the movie that nothing can
  // play.
  void Empty();

  // The rows by position (from 0): how many, whether a row is ticked, and the engine track index
  // it stands for (its position for a row that carries none).
  int RowCount() const;
  bool RowChecked(int position) const;
  int32_t TrackIndexAt(int position) const;
  // The selected row (from 1), 0 when none is; selecting row `row` (from 1) makes it current.
  int SelectedRow() const;
  void SelectRow(int row);
  // The title the disc gives engine track `track`; empty when it gives none.
  QString TrackTitle(int32_t track) const;
  // The Artist and Album boxes as they read, and their change (shown from the text's start).
  QString Artist() const;
  QString Album() const;
  void ShowArtist(const QString& artist);
  void ShowAlbum(const QString& album);
  // The title kept by the row at `position` (from 0); showing a title there keeps it too.
  QString RowTitle(int position) const;
  void ShowRowTitle(int position, const QString& title);
  // The one quiet line beside the list ("looking up...", or why a lookup found nothing); hidden
  // when empty.
  void ShowLookupLine(const QString& text);
  // The lookup's line as a link; a click on it (or Enter on it) raises linkActivated.
  void ShowLookupLink(const QString& text);
  // Shows a ripped track's AccurateRip result (a word, with `details` as its tip) on the rows of
  // engine track `track`.
  void ShowAccurateRip(int32_t track, const QString& result, const QString& details);

 private:
  // Adds a row for each of the first trackCount tracks that has an audio length.
  // titles: by track number (1 for engine track 0), from the disc's CD-TEXT.
  void FillRows(int32_t trackCount, const std::map<int32_t, QString>& titles = {});
  // Clears the Artist and Album boxes when no disc can be read.
  void ForgetDisc();

 public:
  // Tells the movie whether anything can play; called after every change of the list's rows.
  void AnnounceState();
  // The hint under the list: its own caption, or why the drive's image was refused.
  void ShowRefusal(const QString& reason);
  // Tells the movie whether any row is ticked, when that changed.
  void AnnounceTicked();

 signals:
  // The list was rebuilt or emptied: the disc in the drive may have changed.
  void Listed();
  // A row was double-clicked.
  void rowActivated();
  // The lookup's link was followed.
  void lookupLinkActivated();

 private:
  QTreeWidget* m_list;
  QLineEdit* m_artist;
  QLineEdit* m_album;
  QLabel* m_noTracks;
  QLabel* m_lookupLine;
  MainState& m_state;
  IMovie& m_movie;
  QString m_hint;           // the hint's caption
  QString m_refusalLogged;  // the refusal last written to the log
  QString m_tickedShown;    // what the movie was last told of the ticks
};

}  // namespace qm::cd
