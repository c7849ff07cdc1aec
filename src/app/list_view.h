#pragma once
// The table of specified files: a model that adapts the SpecifiedList without copying it (one
// row per entry and the empty last row), the cell drawing, and the grid widget.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "core/specified_list.h"

namespace quillarno {

// Rows 0 to Announced() - 1 are entries (column 0 the path, column 1 the play rate); the row
// after them is empty. The list grows behind the model's back; Sync() tells the view.
class SpecifiedListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  SpecifiedListModel(const SpecifiedList& list, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The entries the view knows of.
  int Announced() const { return announced_; }
  // Announces the entries added since the last call in one insertion (the empty row becomes the
  // first of them), or resets the model when the list has been emptied.
  void Sync();
  // The play rate of `row` has changed.
  void RowChanged(int row);

 private:
  const SpecifiedList& list_;
  int announced_ = 0;
};

// Draws a cell: the background of a normal or selected row, then the text with its top left
// corner 2 pixels right of and below the cell's, not cut to the cell.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The text to draw for a cell of the model.
  using CellText = std::function<QString(const QModelIndex& index)>;
  CellDelegate(CellText text, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  CellText text_;
};

// A read-only grid: typing a letter selects nothing.
class ListGrid : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  void keyboardSearch(const QString&) override {}
};

}  // namespace quillarno
