// Statistics: the journal counted, by month and by runs of days.
#include "journal_window/statistics_window.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "journal_window/find_windows.h"
#include "store/entry_record.h"

namespace journal_window {
namespace {

// A month's room at the least (a journal of many years scrolls) and at the most (a journal of a few
// months fills the chart with broad bars).
constexpr int kLeastStep = 14;
constexpr int kMostStep = 60;
// The gap is also the margin left of the first bar. A bar is as wide as its month's step less the
// gap, so from 10 to 56 pixels.
constexpr int kBarGap = 4;
constexpr int kChartHeight = 260;
// Room below the bars for the years and above them for the scale's top.
constexpr int kBottom = 22;
constexpr int kTop = 12;

// A month can have entries and no rating at all. It must be caught before the division, and reads
// "none" rather than a number. A sum of 7 over 2 rated entries gives "3.5".
QString meanText(const journal::MonthCount& month) {
    if (month.rated == 0) return QStringLiteral("none");
    return QString::number(static_cast<double>(month.ratingSum) / month.rated, 'f', 1);
}

QString daysText(int32_t days) {
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(groupedNumber(days));
}

// The dates are read only when the run has at least one day. A run of one day names its date once
// instead of as a range from a day to itself.
QString runText(const journal::DayRun& run) {
    if (run.length == 0) return QStringLiteral("none");
    if (run.length == 1) return QStringLiteral("1 day, %1").arg(dayWords(run.first));
    return QStringLiteral("%1, %2 to %3").arg(daysText(run.length), dayWords(run.first), dayWords(run.last));
}

// The months as a table, read from the counts as the view asks for a row: a journal of many years has
// thousands of them.
class MonthTable : public QAbstractTableModel {
public:
    MonthTable(std::vector<journal::MonthCount> months, QObject* parent)
        : QAbstractTableModel(parent), months_(std::move(months)) {}
    // The table is flat: a valid parent is a cell, and a cell has no rows or columns under it.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(months_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& at, int role) const override {
        // Only the row is checked against the counts. A column past the second falls to the
        // default below and reads as the mean rating.
        if (!at.isValid() || at.row() >= rowCount({})) return {};
        const journal::MonthCount& month = months_[static_cast<size_t>(at.row())];
        if (role == Qt::TextAlignmentRole && at.column() > 0)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole) return {};
        switch (at.column()) {
            case 0: return monthWords(month.year, month.month);
            case 1: return groupedNumber(month.entries);
            default: return meanText(month);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
            case 0: return QStringLiteral("Month");
            case 1: return QStringLiteral("Entries");
            default: return QStringLiteral("Mean rating");
        }
    }

private:
    std::vector<journal::MonthCount> months_;
};

}  // namespace

QString entryHoldsText(int32_t entry, qsizetype characters) {
    return QStringLiteral("Entry %1 holds %2 of %3 characters.")
        .arg(entry)
        .arg(characters)
        .arg(store::EntryRecord::kEntryTextWidth);
}

// The months must be in place before the body runs, since both the scale and the minimum size are
// worked out from them.
MonthChart::MonthChart(std::vector<journal::MonthCount> months, QWidget* parent)
    : QWidget(parent), months_(std::move(months)) {
    setObjectName(QStringLiteral("monthChart"));
    // The tallest bar sets the scale. The value starts at 1 and only grows, so the division by it
    // in paintEvent holds even where there is no month or no entry.
    for (const journal::MonthCount& month : months_) most_ = std::max(most_, month.entries);
    setAccessibleName(QStringLiteral("Chart of entries and mean rating by month"));
    setAccessibleDescription(QStringLiteral("The table beside it holds the same numbers."));
    // The scroll area may stretch the chart but not squeeze it below this, which is what makes a
    // long journal scroll.
    setMinimumSize(sizeHint());
}

// The width at the narrowest step: 300 months ask for 300 * 14 + 4 = 4204 pixels, while 10 months
// would need 144 and get the least width of 200.
QSize MonthChart::sizeHint() const {
    return {std::max(200, static_cast<int>(months_.size()) * kLeastStep + kBarGap), kChartHeight};
}

// The width is shared evenly in whole pixels, then held to the limits. At 520 pixels, 24 months
// get 516 / 24 = 21 each, and 5 months would get 103 but stop at 60. An empty journal counts as
// one month, so that nothing is divided by zero.
int MonthChart::step() const {
    const int months = std::max(1, static_cast<int>(months_.size()));
    return std::clamp((width() - kBarGap) / months, kLeastStep, kMostStep);
}

// The left edge of the month's bar. It follows the current width through step(), so a value kept
// from before a resize no longer fits.
int MonthChart::xOfMonth(int month) const { return kBarGap + month * step(); }

// The number is not checked: one that belongs to no month, such as -1, matches no bar in
// paintEvent and so marks nothing.
void MonthChart::setMarked(int month) {
    marked_ = month;
    update();
}

void MonthChart::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().base());
    const int plot = height() - kTop - kBottom;
    const int base = height() - kBottom;
    const int barWidth = step() - kBarGap;
    // One month more than the exposed strip on either side, so that the mean line runs into the
    // strip from its neighbours instead of starting at its edge. With no months, last is -1 and
    // the loop does not run.
    const int first = std::max(0, (event->rect().left() - kBarGap) / step() - 1);
    const int last =
        std::min(static_cast<int>(months_.size()) - 1, (event->rect().right() - kBarGap) / step() + 1);
    painter.setPen(palette().mid().color());
    painter.drawLine(event->rect().left(), base, event->rect().right(), base);
    QPainterPath mean;
    bool drawing = false;
    for (int k = first; k <= last; ++k) {
        const journal::MonthCount& month = months_[static_cast<size_t>(k)];
        const int x = xOfMonth(k);
        // Multiplied in 64 bits before dividing, so a large count cannot overflow. At the height
        // of 260 the plot is 226 pixels: the fullest month fills it, and one with half as many
        // entries gets 113.
        const int bar = static_cast<int>(int64_t{plot} * month.entries / most_);
        painter.fillRect(x, base - bar, barWidth, bar,
                         k == marked_ ? palette().highlight() : QBrush(QColor(0x7A, 0x9C, 0xC6)));
        if (month.rated != 0) {
            // The mean rating from 1 at the bottom to 5 at the top of the plot.
            const double rating = static_cast<double>(month.ratingSum) / month.rated;
            // Four steps lie between the ratings 1 and 5, so a mean of 1 sits on the base line and
            // a mean of 3 halfway up. The point is centred over the bar.
            const QPointF point(x + barWidth / 2.0, base - plot * (rating - 1) / 4.0);
            // The line joins only neighbouring months that both have ratings. A month without one
            // ends the stretch, and the next rated month starts a new one, so no mean is suggested
            // where none exists.
            if (drawing) {
                mean.lineTo(point);
            } else {
                mean.moveTo(point);
            }
            drawing = true;
        } else {
            drawing = false;
        }
        // The year stands under each January, and under the journal's first month too, which may
        // fall in the middle of a year.
        if (month.month == 1 || k == 0) {
            painter.setPen(palette().text().color());
            painter.drawText(QRect(x, base + 2, 60, kBottom - 2), Qt::AlignLeft | Qt::AlignTop,
                             QString::number(month.year));
        }
    }
    // Smoothing is turned on only now, so the bars keep sharp edges, and the line is drawn last so
    // that no bar covers it.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xD0, 0x60, 0x20), 2));
    painter.drawPath(mean);
}

// The tally and the index are read here and not kept, so the window shows the journal as it stood
// when it was opened.
StatisticsWindow::StatisticsWindow(const journal::JournalTally& tally, const journal::DayIndex& index,
                                   QDate today, const QString& entryHolds, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Statistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    // The chart and the table each get a copy of this same list, so bar k and row k are the same
    // month. The marking below depends on that.
    const std::vector<journal::MonthCount> months = journal::entriesByMonth(index);
    const journal::DayRuns runs = journal::runsOf(index, dayOfDate(today));

    QStringList lines = {
        QStringLiteral("Entries: %1").arg(groupedNumber(tally.entries)),
        QStringLiteral("Words: %1").arg(groupedNumber(tally.words)),
        QStringLiteral("Characters: %1").arg(groupedNumber(tally.characters)),
        QStringLiteral("Days written: %1").arg(groupedNumber(runs.daysWritten)),
        QStringLiteral("Longest run of days written: %1").arg(runText(runs.longest)),
        QStringLiteral("Current run of days written: %1").arg(runText(runs.current)),
    };
    if (runs.undated != 0)
        lines << QStringLiteral("Entries whose date cannot be read: %1").arg(groupedNumber(runs.undated));
    // This goes last because the join puts a full stop between lines but none after the final one,
    // and entryHoldsText brings its own.
    lines << entryHolds;
    // One label that takes the focus first, so that a screen reader reads the whole summary at once.
    summary_ = new QLabel(lines.join(QStringLiteral(".\n")), this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Set after the interaction flags, because those change the focus policy to clicks only and
    // Tab would then pass the summary by.
    summary_->setFocusPolicy(Qt::StrongFocus);

    chart_ = new MonthChart(months, this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("chartArea"));
    scroll->setWidget(chart_);
    // A chart of few months is widened to fill the area, and step() then gives it broader bars.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFixedSize(520, kChartHeight + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chartLegend = new QLabel(
        QStringLiteral("Bars: entries a month. Line: the month's mean rating, from Very Bad at the bottom to "
                       "Very Good at the top."),
        this);
    chartLegend->setWordWrap(true);
    chartLegend->setMaximumWidth(520);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("monthTable"));
    table_->setAccessibleName(QStringLiteral("Entries and mean rating by month"));
    // A view does not own its model, so the table is made its parent and the two are destroyed
    // together.
    table_->setModel(new MonthTable(months, table_));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the Close button instead of walking through its cells. The arrow
    // keys still move between rows.
    table_->setTabKeyNavigation(false);
    // Sized by the widest month's name rather than by every row: a journal of many years has thousands.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->setFixedWidth(300);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Otherwise Enter pressed elsewhere in the dialog could press this button and close the
    // window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* chartColumn = new QVBoxLayout;
    chartColumn->addWidget(scroll);
    chartColumn->addWidget(chartLegend);
    chartColumn->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(chartColumn);
    middle->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(summary_);
    whole->addLayout(middle);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(summary_, table_);
    setTabOrder(table_, close);

    // The latest months first in sight, and the month chosen in the table marked on the chart.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, scroll](const QModelIndex& at) {
                const int row = at.row();
                chart_->setMarked(row);
                // The margin of 60 pixels keeps about four neighbouring months in sight at the
                // narrowest step.
                scroll->ensureVisible(chart_->xOfMonth(row), kChartHeight / 2, 60, 0);
            });
    if (!months.empty()) {
        // Done after the connection above, so that choosing the last row also marks the last month
        // on the chart.
        table_->setCurrentIndex(table_->model()->index(static_cast<int>(months.size()) - 1, 0));
        // Once laid out, when the scroll bar knows its range.
        QTimer::singleShot(0, scroll, [scroll] {
            scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        });
    }
    summary_->setFocus();
}

QString StatisticsWindow::summary() const { return summary_->text(); }

}  // namespace journal_window
