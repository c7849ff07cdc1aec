/*
 * Shows the workspace's entries as table rows without copying them. The list can grow before the
 * view hears of it, so the model answers by its own count, announced_, which after construction
 * changes in Sync alone, between the calls that tell the view. CellDelegate then draws the text
 * that data returns, and ListGrid keeps the grid from scrolling sideways.
 */
#include "app/list_view.h"

#include <QPainter>
#include <QScrollBar>

#include "app/byte_text.h"
#include "core/entry_path.h"

namespace quillarno {

SpecifiedListModel::SpecifiedListModel(const Workspace& workspace, QObject* parent)
    : QAbstractTableModel(parent),
      workspace_(workspace),
      announced_(static_cast<int>(workspace.list.EntryCount())) {}

int SpecifiedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announced_ + 1;
}

int SpecifiedListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant SpecifiedListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= announced_ ||
      index.row() == heldEmpty_) {
    return {};
  }
  const SpecifiedEntry& entry = workspace_.list.Entries()[static_cast<std::size_t>(index.row())];
  return QStringFromBytes(index.column() == 0
                              ? DisplayedPath(workspace_.EntryPaths(), entry.Path, &ways_)
                              : entry.Percent);
}

void SpecifiedListModel::Sync() {
  ways_.Clear();
  const int count = static_cast<int>(workspace_.list.EntryCount());
  if (count < announced_) {
    beginResetModel();
    announced_ = count;
    endResetModel();
    return;
  }
  if (count == announced_) return;
  // From 3 entries to 5: row 3 was the empty one, rows 4 and 5 are inserted after it while
  // heldEmpty_ keeps row 3 blank, then row 3 shows the fourth entry and row 5 is the empty one.
  const int first = announced_;
  beginInsertRows({}, first + 1, count);
  heldEmpty_ = first;
  announced_ = count;
  endInsertRows();
  heldEmpty_ = -1;
  emit dataChanged(index(first, 0), index(first, 1));
}

void SpecifiedListModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, 1)); }

void SpecifiedListModel::PathsChanged() {
  ways_.Clear();
  // An empty list has no path to repaint, and its last entry would be row -1.
  if (announced_ > 0) emit dataChanged(index(0, 0), index(announced_ - 1, 0));
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette::ColorGroup group =
      (option.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
      : (option.state & QStyle::State_Active) != 0 ? QPalette::Active
                                                   : QPalette::Inactive;
  painter->fillRect(option.rect,
                    option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(option.font);
  // drawText takes the baseline, so the ascent is added to the 2 pixels at the top.
  const QPointF baseline(option.rect.left() + 2,
                         option.rect.top() + 2 + QFontMetricsF(option.font).ascent());
  painter->drawText(baseline, index.data(Qt::DisplayRole).toString());
}

void ListGrid::updateGeometries() {
  // The base class sets the range from the column widths, so it must run first.
  QTableView::updateGeometries();
  // No range, no sideways scrolling: every scroll to a cell and every wheel stays at the left.
  horizontalScrollBar()->setRange(0, 0);
}

}  // namespace quillarno
