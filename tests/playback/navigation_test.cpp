// Moving through the track list: which row each command plays, and the rows' track indexes.
#include "navigation.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>

namespace qm::playback {
namespace {

TEST(NavigationTarget, FollowsTheTableWithWrapAround) {
  struct Case {
    NavCommand command;
    int selected;
    int rows;
    int target;
  };
  const Case cases[] = {
      {NavCommand::Next, 3, 3, 1},
      {NavCommand::Next, 1, 3, 2},
      {NavCommand::Next, 2, 3, 3},
      {NavCommand::Previous, 1, 3, 3},
      {NavCommand::Previous, 3, 3, 2},
      {NavCommand::Previous, 2, 3, 1},
      {NavCommand::Begin, 2, 3, 1},
      {NavCommand::End, 1, 3, 3},
      {NavCommand::Next, 5, 5, 1},
      {NavCommand::Next, 2, 5, 3},
      // One row: every command stays on it.
      {NavCommand::Next, 1, 1, 1},
      {NavCommand::Previous, 1, 1, 1},
      {NavCommand::Begin, 1, 1, 1},
      {NavCommand::End, 1, 1, 1},
      // Begin and End need no selection; Next and Previous do.
      {NavCommand::Begin, 0, 4, 1},
      {NavCommand::End, 0, 4, 4},
      {NavCommand::Next, 0, 4, 0},
      {NavCommand::Previous, 0, 4, 0},
      // An empty list does nothing.
      {NavCommand::Begin, 0, 0, 0},
      {NavCommand::End, 0, 0, 0},
      {NavCommand::Next, 0, 0, 0},
      {NavCommand::Previous, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavigationTarget(c.command, c.selected, c.rows), c.target)
        << "command " << static_cast<int>(c.command) << " selected " << c.selected << " of "
        << c.rows;
}

class ListRows : public ::testing::Test {
 protected:
  void SetUp() override {
    m_list = std::make_unique<QTreeWidget>();
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  QTreeWidgetItem* AddRow(const QVariant& trackIndex) {
    auto* item = new QTreeWidgetItem(m_list.get(), QStringList{QStringLiteral("Track")});
    if (trackIndex.isValid()) item->setData(0, Qt::UserRole, trackIndex);
    return item;
  }
  std::unique_ptr<QTreeWidget> m_list;
};

TEST_F(ListRows, RowsPlayTheIndexTheyCarry) {
  AddRow(1);  // a disc whose first track is data: the first row is track index 1
  AddRow(2);
  AddRow(QVariant());  // a row without an index plays by its position
  EXPECT_EQ(TrackIndexOfRow(m_list.get(), 1), 1);
  EXPECT_EQ(TrackIndexOfRow(m_list.get(), 2), 2);
  EXPECT_EQ(TrackIndexOfRow(m_list.get(), 3), 2);
}

TEST_F(ListRows, SelectingARowMakesItTheSelectedOne) {
  for (int i = 0; i < 4; ++i) AddRow(i);
  EXPECT_EQ(SelectedRow(m_list.get()), 0);
  SelectRow(m_list.get(), 3);
  EXPECT_EQ(SelectedRow(m_list.get()), 3);
  EXPECT_EQ(m_list->currentItem(), m_list->topLevelItem(2));
  SelectRow(m_list.get(), 1);
  EXPECT_EQ(SelectedRow(m_list.get()), 1);
  EXPECT_EQ(m_list->selectedItems().size(), 1);
  m_list->clearSelection();
  EXPECT_EQ(SelectedRow(m_list.get()), 0);
}

}  // namespace
}  // namespace qm::playback
