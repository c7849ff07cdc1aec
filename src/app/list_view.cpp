#include "app/list_view.h"

#include <QPainter>

#include "filedrop/byte_text.h"

namespace quillarno {

SpecifiedListModel::SpecifiedListModel(const SpecifiedList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), announced_(static_cast<int>(list.EntryCount())) {}

int SpecifiedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announced_ + 1;
}

int SpecifiedListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant SpecifiedListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= announced_) return {};
  const SpecifiedEntry& entry = list_.Entries()[static_cast<std::size_t>(index.row())];
  return QStringFromBytes(index.column() == 0 ? entry.Path : entry.Percent);
}

void SpecifiedListModel::Sync() {
  const int count = static_cast<int>(list_.EntryCount());
  if (count < announced_) {
    beginResetModel();
    announced_ = count;
    endResetModel();
    return;
  }
  if (count == announced_) return;
  const int first = announced_;
  beginInsertRows({}, first + 1, count);
  announced_ = count;
  endInsertRows();
  emit dataChanged(index(first, 0), index(first, 1));
}

void SpecifiedListModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, 1)); }

CellDelegate::CellDelegate(CellText text, QObject* parent)
    : QStyledItemDelegate(parent), text_(std::move(text)) {}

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
  const QPointF baseline(option.rect.left() + 2,
                         option.rect.top() + 2 + QFontMetricsF(option.font).ascent());
  painter->drawText(baseline, text_(index));
}

}  // namespace quillarno
