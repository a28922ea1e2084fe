// The rows of the track list: the engine track each stands for, and the selected row.
#include "trackrow.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>

namespace qm::cd {
namespace {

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
  EXPECT_EQ(TrackIndexAt(m_list.get(), 0), 1);
  EXPECT_EQ(TrackIndexAt(m_list.get(), 1), 2);
  EXPECT_EQ(TrackIndexAt(m_list.get(), 2), 2);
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
}  // namespace qm::cd
