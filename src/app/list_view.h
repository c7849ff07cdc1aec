#pragma once
// The table of specified files: a model that adapts the workspace's SpecifiedList without copying
// it (one row per entry and the empty last row), the cell drawing, and the grid widget.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/entry_path.h"
#include "core/workspace.h"

namespace quillarno {

// Rows 0 to Announced() - 1 are entries, the row after them is empty. Column 0 shows the entry's
// path in the chosen path style (DisplayedPath), column 1 its play rate as stored. The list grows
// behind the model's back; Sync() tells the view.
class SpecifiedListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  SpecifiedListModel(const Workspace& workspace, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The entries the view knows of.
  int Announced() const { return announced_; }
  // Announces the entries added since the last call, or resets the model when the list has been
  // emptied. The rows after the empty one are inserted while it still shows nothing; then it
  // shows the first of the new entries (dataChanged), so that the current row keeps its place.
  void Sync();
  // The play rate of `row` has changed.
  void RowChanged(int row);
  // What the path column shows has changed: the path style or the output file.
  void PathsChanged();

 private:
  const Workspace& workspace_;
  int announced_ = 0;
  int heldEmpty_ = -1;  // while rows are inserted after it: the row that shows nothing yet
  // The relative ways of the rows painted since the last change: a paint asks the file system
  // once per folder, not once per row.
  mutable RelativeWays ways_;
};

// Draws a cell: the background of a normal or selected row, then the model's text with its top
// left corner 2 pixels right of and below the cell's, not cut to the cell.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

// A read-only grid with a vertical scroll bar only: typing a letter selects nothing, and the cells
// never scroll sideways (the play-rate column may reach under the vertical scroll bar, but the
// paths keep their start and the columns stay under their titles).
class ListGrid : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  void keyboardSearch(const QString&) override {}

 protected:
  void updateGeometries() override;
};

}  // namespace quillarno
