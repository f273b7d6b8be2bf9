#include "journal_window/row_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace journal_window {
namespace {

// The rows as the list holds them: one column, so that a screen reader counts and reads rows, not cells.
// The delegate finds the other columns in the model below.
class OneColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    int columnCount(const QModelIndex& parent = {}) const override {
        return sourceModel() != nullptr && sourceModel()->columnCount(mapToSource(parent)) > 0 ? 1 : 0;
    }
};

// Paints a row's cells where the header puts its columns, and the marked part of a cell on the
// highlight's colours, so that the match stands out in a selected row and in one that is not.
class ColumnsDelegate : public QStyledItemDelegate {
public:
    ColumnsDelegate(QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), header_(header) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        row.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : nullptr;
        if (style != nullptr) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QColor text =
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const auto* rows = static_cast<const QIdentityProxyModel*>(index.model());
        const QModelIndex source = rows->mapToSource(index);
        const int columns = source.model()->columnCount(source.parent());
        painter->save();
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = source.siblingAtColumn(column);
            const QRect place(option.rect.left() + header_->sectionViewportPosition(column) + 3,
                              option.rect.top(), header_->sectionSize(column) - 6, option.rect.height());
            if (place.width() <= 0) continue;
            painter->setClipRect(place);
            const QString value = cell.data(Qt::DisplayRole).toString();
            const QVariant mark = cell.data(kMarkRole);
            const int align = cell.data(Qt::TextAlignmentRole).isValid()
                                  ? cell.data(Qt::TextAlignmentRole).toInt()
                                  : int(Qt::AlignLeft | Qt::AlignVCenter);
            painter->setPen(text);
            if (!mark.isValid()) {
                painter->drawText(place, align | Qt::TextSingleLine,
                                  option.fontMetrics.elidedText(value, Qt::ElideRight, place.width()));
                continue;
            }
            const QPoint span = mark.toPoint();
            const QString before = value.left(span.x());
            const QString marked = value.mid(span.x(), span.y());
            const QString after = value.mid(span.x() + span.y());
            QFont bold = option.font;
            bold.setBold(true);
            const QFontMetrics boldMetrics(bold);
            int x = place.left();
            painter->drawText(QRect(x, place.top(), place.right() - x, place.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, before);
            x += option.fontMetrics.horizontalAdvance(before);
            const QRect markRect(x, place.top() + 1, boldMetrics.horizontalAdvance(marked),
                                 place.height() - 2);
            painter->fillRect(markRect,
                              option.palette.color(group, selected ? QPalette::Base : QPalette::Highlight));
            painter->setPen(
                option.palette.color(group, selected ? QPalette::Text : QPalette::HighlightedText));
            painter->setFont(bold);
            painter->drawText(markRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, marked);
            painter->setFont(option.font);
            painter->setPen(text);
            x += markRect.width();
            painter->drawText(QRect(x, place.top(), std::max(0, place.right() - x), place.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, after);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {header_->length(), option.fontMetrics.height() + 6};
    }

private:
    QHeaderView* header_;
};

}  // namespace

RowList::RowList(QWidget* parent)
    : QWidget(parent), header_(new QHeaderView(Qt::Horizontal, this)), rows_(new QListView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header stands over the inside of the list's frame, so that its columns are where the rows paint
    // theirs.
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(rows_->frameWidth(), 0, rows_->frameWidth(), 0);
    headerRow->addWidget(header_);
    layout->addLayout(headerRow);
    layout->addWidget(rows_);
    // The header only shows the columns: the keys move through the rows, not to the headings.
    header_->setFocusPolicy(Qt::NoFocus);
    // One line of headings: a header with no view of its own would take what height the layout gives.
    header_->setFixedHeight(header_->fontMetrics().height() + 8);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(true);
    rows_->setItemDelegate(new ColumnsDelegate(header_, rows_));
    rows_->setUniformItemSizes(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(header_, &QHeaderView::sectionResized, rows_->viewport(), qOverload<>(&QWidget::update));
    rows_->installEventFilter(this);
}

// A list that takes the focus tells a screen reader of itself, but not of the row it stands on, and a
// person who comes back into it would not know where they are. Once it has the focus, the row is made the
// current one again (the first, where there is none), which the list says as a move to that row.
bool RowList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rows_ && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] {
            QAbstractItemModel* model = rows_->model();
            if (!rows_->hasFocus() || model == nullptr || model->rowCount() == 0) return;
            QModelIndex current = rows_->currentIndex();
            if (!current.isValid()) current = model->index(0, 0);
            rows_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            rows_->setCurrentIndex(current);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void RowList::setModel(QAbstractItemModel* model) {
    header_->setModel(model);
    auto* rows = new OneColumn(this);
    rows->setSourceModel(model);
    rows_->setModel(rows);
}

}  // namespace journal_window
