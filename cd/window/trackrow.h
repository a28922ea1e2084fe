// The engine track index that a row of the track list stands for.
#pragma once

#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace qm::cd {

// Column 0 of a row keeps the track's title under this role when the disc names it (CD-TEXT, or
// a lookup later on).
inline constexpr int kTrackTitleRole = 0x0100 + 1;  // Qt::UserRole + 1
// Column 0 of the row of the audio hidden before track 1 ("Track 00") is true under this role.
inline constexpr int kHiddenTrackRole = 0x0100 + 2;  // Qt::UserRole + 2
// The engine track index the hidden audio's row stands for (BASS_CD_TRACK_HIDDEN to the engine).
inline constexpr int32_t kHiddenTrackIndex = -1;

// The track list's columns.
inline constexpr int kTitleColumn = 1;
inline constexpr int kTypeColumn = 2;
inline constexpr int kDurationColumn = 3;
inline constexpr int kAccurateRipColumn = 4;  // each ripped track's result

// Shows `title` in the row's Title column and keeps it for the Now Playing view.
void SetRowTitle(QTreeWidgetItem* row, const QString& title);

// Each row keeps its engine track index under Qt::UserRole in column 0, so that a disc whose
// first track is data still plays and rips the track the row names. -1 for no row.
int32_t TrackIndexOfRow(const QTreeWidgetItem* row);

// The engine track index of the list's row at 0-based position `position`; a row that carries
// none stands for the index equal to its position; the hidden audio's row for kHiddenTrackIndex.
int32_t TrackIndexAt(const QTreeWidget* list, int position);

// The selected row of the list (from 1), or 0 when none is selected.
int SelectedRow(const QTreeWidget* list);

// Makes row `row` (from 1) the selected and current row.
void SelectRow(QTreeWidget* list, int row);

// The title kept by the row that stands for engine track `track`; empty when none.
QString TrackTitle(const QTreeWidget* list, int32_t track);

}  // namespace qm::cd
