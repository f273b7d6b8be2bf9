// Go to Date: the calendar of the journal's days.
#include "journal_window/go_to_date.h"

#include <QAbstractListModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "journal/day_index.h"
#include "journal_window/find_windows.h"

namespace journal_window {
namespace {

constexpr int kWeeks = 6;
constexpr int kCellWidth = 44;
constexpr int kCellHeight = 30;
constexpr int kEntryRole = Qt::UserRole;
constexpr int kDayRole = Qt::UserRole + 1;

// Whether the calendar has the day: a stamp may name the year 0, which the calendar, from 1 January of
// the year 1, has not; such an entry is listed with those whose date cannot be read.
bool onCalendar(int32_t day) { return day != journal::kNoDay && day >= journal::dayNumberOf(1, 1, 1); }

QString entryWords(int32_t entry, int16_t rating) {
    return QStringLiteral("Entry %1, %2").arg(entry).arg(ratingWords(rating));
}

// The entries whose date cannot be read, which may be many in a journal of blank entries: read from the
// index as they are shown, never copied into items.
class UndatedModel : public QAbstractListModel {
public:
    UndatedModel(const journal::DayIndex& index, QObject* parent)
        : QAbstractListModel(parent), index_(index) {
        for (int32_t n = 1; n <= index_.size(); ++n) {
            if (!onCalendar(index_.dayOf(n))) entries_.push_back(n);
        }
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& at, int role) const override {
        if (!at.isValid() || at.row() >= rowCount({})) return {};
        const int32_t entry = entries_[static_cast<size_t>(at.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return entryWords(entry, index_.ratingOf(entry));
        if (role == kEntryRole) return entry;
        return {};
    }

private:
    const journal::DayIndex& index_;
    std::vector<int32_t> entries_;
};

// A day's cell: its rating's colour filling it, a frame in the highlight's colour round the day shown
// rather than a fill that would hide the colour, the day's number in bold for today.
class DayDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& at) const override {
        painter->save();
        const QVariant colour = at.data(Qt::BackgroundRole);
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(cell, colour.isValid() ? colour.value<QColor>() : option.palette.base().color());
        if (option.state & QStyle::State_Selected) {
            QPen frame(option.palette.highlight().color(), 3);
            frame.setJoinStyle(Qt::MiterJoin);
            painter->setPen(frame);
            painter->drawRect(cell.adjusted(1, 1, -2, -2));
        }
        QFont font = option.font;
        font.setBold(at.data(Qt::FontRole).isValid());
        painter->setFont(font);
        painter->setPen(colour.isValid() ? QColor(Qt::black) : option.palette.text().color());
        painter->drawText(cell, Qt::AlignCenter, at.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

QLabel* swatch(int16_t rating, QWidget* parent) {
    auto* label = new QLabel(parent);
    QPixmap colour(14, 14);
    colour.fill(ratingColour(rating));
    label->setPixmap(colour);
    return label;
}

}  // namespace

DayGrid::DayGrid(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("calendarDays"));
    // A list laid out seven to a row rather than a table: a screen reader says a table's column header
    // before each cell, and the cell says its weekday already.
    setViewMode(ListMode);
    setFlow(LeftToRight);
    setWrapping(true);
    setMovement(Static);
    setResizeMode(Fixed);
    setUniformItemSizes(true);
    setGridSize({kCellWidth, kCellHeight});
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(7 * kCellWidth + 2 * frameWidth() + 1, kWeeks * kCellHeight + 2 * frameWidth() + 1);
    setItemDelegate(new DayDelegate(this));
    for (int k = 0; k < kWeeks * 7; ++k) {
        auto* cell = new QListWidgetItem(this);
        cell->setSizeHint({kCellWidth, kCellHeight});
    }
}

QListWidgetItem* DayGrid::cell(int row, int column) const { return item(row * 7 + column); }

void DayGrid::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // A screen reader told only of the grid says its size. Once the toolkit has told it of the grid,
    // through no cell and back, it hears the day.
    QTimer::singleShot(0, this, [this] {
        const QModelIndex day = currentIndex();
        if (!hasFocus() || !day.isValid()) return;
        setCurrentIndex({});
        setCurrentIndex(day);
    });
}

void DayGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Left: emit moveDays(-1); break;
        case Qt::Key_Right: emit moveDays(1); break;
        case Qt::Key_Up: emit moveDays(-7); break;
        case Qt::Key_Down: emit moveDays(7); break;
        case Qt::Key_PageUp: emit moveMonths(ctrl ? -12 : -1); break;
        case Qt::Key_PageDown: emit moveMonths(ctrl ? 12 : 1); break;
        case Qt::Key_Home: emit moveToMonthEdge(false); break;
        case Qt::Key_End: emit moveToMonthEdge(true); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: emit chosen(); break;
        default: QListWidget::keyPressEvent(event); return;
    }
    event->accept();
}

GoToDate::GoToDate(const journal::DayIndex& index, QDate today, QDate start, QWidget* parent)
    : QDialog(parent), index_(index), today_(today) {
    setObjectName(QStringLiteral("GoToDate"));
    setWindowTitle(QStringLiteral("Go to Date"));
    createControls();
    // The entry's day where the calendar can show it, else today, else a day it always can.
    for (const QDate first : {start, today_, QDate(2000, 1, 1)}) {
        if (!day_.isValid()) showDay(first);
    }
    grid_->setFocus();
}

void GoToDate::createControls() {
    auto* previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("previousMonth"));
    previous->setArrowType(Qt::LeftArrow);
    previous->setAccessibleName(QStringLiteral("Previous month"));
    previous->setToolTip(QStringLiteral("Previous month (Page Up)"));
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("nextMonth"));
    next->setArrowType(Qt::RightArrow);
    next->setAccessibleName(QStringLiteral("Next month"));
    next->setToolTip(QStringLiteral("Next month (Page Down)"));
    // The keys of the calendar move by months; the buttons are for the pointer.
    previous->setFocusPolicy(Qt::NoFocus);
    next->setFocusPolicy(Qt::NoFocus);
    monthLabel_ = new QLabel(this);
    monthLabel_->setObjectName(QStringLiteral("monthLabel"));
    monthLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = monthLabel_->font();
    bold.setBold(true);
    monthLabel_->setFont(bold);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(previous);
    monthRow->addWidget(monthLabel_, 1);
    monthRow->addWidget(next);

    // The weekdays above the grid rather than as its header: each day's cell says its weekday in full.
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    for (const char* name : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        auto* label = new QLabel(QLatin1String(name), this);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(kCellWidth);
        weekdays->addWidget(label);
    }
    weekdays->addStretch();

    grid_ = new DayGrid(this);
    monthLabel_->setBuddy(grid_);

    auto* legend = new QGridLayout;
    legend->setHorizontalSpacing(6);
    const int16_t order[] = {5, 4, 3, 2, 1, 0};
    for (int k = 0; k < 6; ++k) {
        QString words = ratingWords(order[k]);
        if (order[k] == 0) words[0] = words[0].toUpper();
        auto* label = new QLabel(words, this);
        label->setObjectName(QStringLiteral("legend%1").arg(order[k]));
        auto* entry = new QHBoxLayout;
        entry->setSpacing(4);
        entry->addWidget(swatch(order[k], this));
        entry->addWidget(label, 1);
        legend->addLayout(entry, k / 3, k % 3);
    }

    todayButton_ = new QPushButton(QStringLiteral("&Today"), this);
    todayButton_->setObjectName(QStringLiteral("todayButton"));
    showButton_ = new QPushButton(QStringLiteral("&Show Entry"), this);
    showButton_->setObjectName(QStringLiteral("showEntryButton"));
    QPushButton* show = showButton_;
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter belongs to the calendar and the lists, which choose with it; no button takes it from them.
    for (QPushButton* button : {todayButton_, show, close}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(todayButton_);
    buttons->addWidget(show);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* calendar = new QVBoxLayout;
    calendar->addLayout(monthRow);
    calendar->addLayout(weekdays);
    calendar->addWidget(grid_);
    calendar->addLayout(legend);
    calendar->addStretch();

    dayLabel_ = new QLabel(this);
    dayLabel_->setObjectName(QStringLiteral("dayLabel"));
    dayLabel_->setWordWrap(true);
    dayList_ = new QListWidget(this);
    dayList_->setObjectName(QStringLiteral("dayEntries"));
    dayLabel_->setBuddy(dayList_);
    undatedList_ = new QListView(this);
    undatedList_->setObjectName(QStringLiteral("undatedEntries"));
    undatedList_->setUniformItemSizes(true);
    undatedList_->setModel(new UndatedModel(index_, undatedList_));
    auto* undatedLabel = new QLabel(QStringLiteral("&Entries whose date cannot be read (%1):")
                                        .arg(groupedNumber(undatedList_->model()->rowCount())),
                                    this);
    undatedLabel->setObjectName(QStringLiteral("undatedLabel"));
    undatedList_->setAccessibleName(QStringLiteral("Entries whose date cannot be read"));
    undatedLabel->setBuddy(undatedList_);
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(dayList_), static_cast<QAbstractItemView*>(undatedList_)}) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setFixedWidth(240);
    }
    auto* lists = new QVBoxLayout;
    lists->addWidget(dayLabel_);
    lists->addWidget(dayList_, 1);
    lists->addWidget(undatedLabel);
    lists->addWidget(undatedList_, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(calendar);
    columns->addLayout(lists);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(grid_, dayList_);
    setTabOrder(dayList_, undatedList_);
    setTabOrder(undatedList_, todayButton_);
    setTabOrder(todayButton_, show);
    setTabOrder(show, close);

    connect(previous, &QToolButton::clicked, this, [this] { showDay(day_.addMonths(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { showDay(day_.addMonths(1)); });
    connect(grid_, &DayGrid::moveDays, this, [this](int days) { showDay(day_.addDays(days)); });
    connect(grid_, &DayGrid::moveMonths, this, [this](int months) { showDay(day_.addMonths(months)); });
    connect(grid_, &DayGrid::moveToMonthEdge, this,
            [this](bool last) { showDay(QDate(year_, month_, last ? day_.daysInMonth() : 1)); });
    connect(grid_, &DayGrid::chosen, this, &GoToDate::chooseDay);
    connect(grid_, &QListWidget::itemActivated, this, [this] { chooseDay(); });
    connect(grid_, &QListWidget::currentRowChanged, this, [this](int at) {
        const QListWidgetItem* cell = grid_->item(at);
        if (cell != nullptr && cell->data(kDayRole).isValid() && cell->data(kDayRole).toInt() != day_.day())
            showDay(QDate(year_, month_, cell->data(kDayRole).toInt()));
    });
    connect(dayList_, &QListWidget::activated, this,
            [this](const QModelIndex& at) { choose(at.data(kEntryRole).toInt()); });
    connect(undatedList_, &QListView::activated, this,
            [this](const QModelIndex& at) { choose(at.data(kEntryRole).toInt()); });
    connect(todayButton_, &QPushButton::clicked, this, [this] {
        showDay(today_);
        grid_->setFocus();
    });
    connect(show, &QPushButton::clicked, this, &GoToDate::chooseDay);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

const std::vector<int32_t>& GoToDate::entriesOfDay() const {
    return monthEntries_[static_cast<size_t>(day_.day() - 1)];
}

int16_t GoToDate::ratingOfDay(int dayOfMonth) const {
    int rated = 0, sum = 0;
    for (const int32_t entry : monthEntries_[static_cast<size_t>(dayOfMonth - 1)]) {
        if (const int16_t rating = index_.ratingOf(entry); rating != 0) {
            ++rated;
            sum += rating;
        }
    }
    // Half up: a day of Good and Average is Good.
    return rated == 0 ? 0 : static_cast<int16_t>((2 * sum + rated) / (2 * rated));
}

QString GoToDate::spokenDay(QDate day) const {
    if (day.year() != year_ || day.month() != month_) return dayWords(day);
    const size_t entries = monthEntries_[static_cast<size_t>(day.day() - 1)].size();
    if (entries == 0) return dayWords(day) + QStringLiteral(": no entries");
    return QStringLiteral("%1: %2 %3, %4")
        .arg(dayWords(day))
        .arg(entries)
        .arg(entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
        .arg(ratingWords(ratingOfDay(day.day())));
}

QPoint GoToDate::cellOf(QDate day) const {
    const int offset = QDate(year_, month_, 1).dayOfWeek() - 1 + day.day() - 1;
    return {offset % 7, offset / 7};
}

void GoToDate::showDay(QDate day) {
    // The stamps have four-digit years.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999) return;
    const bool newMonth = day.year() != year_ || day.month() != month_;
    day_ = day;
    if (newMonth) fillMonth();
    const QPoint cell = cellOf(day_);
    if (grid_->currentRow() != cell.y() * 7 + cell.x() || newMonth) {
        // Through no cell, so that a screen reader hears the day even where the month before had its
        // day in the same cell.
        grid_->setCurrentItem(nullptr);
        grid_->setCurrentRow(cell.y() * 7 + cell.x());
    }
    fillDayList();
}

void GoToDate::fillMonth() {
    year_ = day_.year();
    month_ = day_.month();
    const int days = day_.daysInMonth();
    monthEntries_.assign(static_cast<size_t>(days), {});
    const int32_t first = dayOfDate(QDate(year_, month_, 1));
    for (int32_t n = 1; n <= index_.size(); ++n) {
        const int32_t day = index_.dayOf(n);
        if (day != journal::kNoDay && day >= first && day < first + days)
            monthEntries_[static_cast<size_t>(day - first)].push_back(n);
    }
    monthLabel_->setText(monthWords(year_, month_));
    grid_->setAccessibleName(QStringLiteral("Calendar, ") + monthWords(year_, month_));
    // The cells are the grid's own for its life, only their days change: a screen reader keeps its view
    // of each cell, which a grid of new cells would leave naming nothing.
    for (int row = 0; row < kWeeks; ++row) {
        for (int column = 0; column < 7; ++column) {
            QListWidgetItem* cell = grid_->cell(row, column);
            cell->setFlags(Qt::NoItemFlags);
            cell->setText({});
            cell->setData(kDayRole, {});
            cell->setData(Qt::AccessibleTextRole, {});
            cell->setData(Qt::FontRole, {});
            cell->setBackground({});
        }
    }
    for (int d = 1; d <= days; ++d) {
        const QDate date(year_, month_, d);
        const QPoint at = cellOf(date);
        QListWidgetItem* cell = grid_->cell(at.y(), at.x());
        cell->setText(QString::number(d));
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell->setData(kDayRole, d);
        cell->setData(Qt::AccessibleTextRole, spokenDay(date));
        if (!monthEntries_[static_cast<size_t>(d - 1)].empty())
            cell->setBackground(ratingColour(ratingOfDay(d)));
        if (date == today_) {
            QFont bold = grid_->font();
            bold.setBold(true);
            cell->setFont(bold);
        }
    }
}

void GoToDate::fillDayList() {
    const std::vector<int32_t>& entries = entriesOfDay();
    dayLabel_->setText(entries.empty() ? QStringLiteral("No entries on %1.").arg(dayWords(day_))
                                       : QStringLiteral("Entries o&f %1:").arg(dayWords(day_)));
    dayList_->setAccessibleName(QStringLiteral("Entries of ") + dayWords(day_));
    dayList_->clear();
    // A day without an entry has nothing to show.
    showButton_->setEnabled(!entries.empty());
    for (const int32_t entry : entries) {
        auto* item = new QListWidgetItem(entryWords(entry, index_.ratingOf(entry)), dayList_);
        item->setData(kEntryRole, entry);
    }
    // No current entry is set: the list takes its first once Tab brings the focus to it, and a screen
    // reader would take a list that sets its current entry for the place of the focus.
}

void GoToDate::chooseDay() {
    // A day with no entry has nothing to show; the list beside it says so.
    if (!entriesOfDay().empty()) choose(entriesOfDay().front());
}

void GoToDate::choose(int32_t entry) {
    emit entryChosen(entry);
    accept();
}

}  // namespace journal_window
