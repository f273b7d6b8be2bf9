#include "journal_window/row_list.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace journal_window {
namespace {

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
        const int columns = index.model()->columnCount(index.parent());
        painter->save();
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = index.siblingAtColumn(column);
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
    layout->addWidget(header_);
    layout->addWidget(rows_);
    // The header only shows the columns: the keys move through the rows, not to the headings.
    header_->setFocusPolicy(Qt::NoFocus);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(true);
    rows_->setItemDelegate(new ColumnsDelegate(header_, rows_));
    rows_->setUniformItemSizes(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(header_, &QHeaderView::sectionResized, rows_->viewport(), qOverload<>(&QWidget::update));
}

void RowList::setModel(QAbstractItemModel* model) {
    header_->setModel(model);
    rows_->setModel(model);
    rows_->setModelColumn(0);
}

}  // namespace journal_window
