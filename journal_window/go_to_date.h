#pragma once

#include <QDate>
#include <QDialog>
#include <QListWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QListView;
class QListWidget;
class QPushButton;

namespace journal {
class DayIndex;
}

namespace journal_window {

// The calendar's grid of one month's days, a week to a row from Monday. The keys move the day rather than
// the cell, so that they go on into the month before or after: the arrows by a day or a week, Page Up and
// Page Down by a month, with Ctrl by a year, Home and End to the month's first and last day; Enter
// chooses the day.
class DayGrid : public QListWidget {
    Q_OBJECT
public:
    explicit DayGrid(QWidget* parent = nullptr);
    // Row 0 to 5, column 0 Monday to 6 Sunday.
    QListWidgetItem* cell(int row, int column) const;

signals:
    void moveDays(int days);
    void moveMonths(int months);
    void moveToMonthEdge(bool last);
    void chosen();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}
};

// Go to Date: a calendar of the journal's days, each day with an entry marked in the colour of its
// rating, with a legend; the entries of the day chosen listed beside it, and apart from the calendar the
// entries whose date text cannot be read. Choosing a day shows its first entry, choosing one of a list
// shows that one; the window then closes. It reads only the day index: opening it reads nothing of the
// disk once the index is built.
class GoToDate : public QDialog {
    Q_OBJECT
public:
    // `index` must stay as it is while the window is open: the window is modal to the journal's.
    GoToDate(const journal::DayIndex& index, QDate today, QDate start, QWidget* parent = nullptr);

    QDate shownDay() const { return day_; }
    // The entries of the day shown, first to last.
    const std::vector<int32_t>& entriesOfDay() const;
    // What a screen reader hears of a day: "Monday, 4 March 1996: 2 entries, Good".
    QString spokenDay(QDate day) const;

signals:
    void entryChosen(int32_t entry);

private:
    void createControls();
    void showDay(QDate day);
    void fillMonth();
    void fillDayList();
    void chooseDay();
    void choose(int32_t entry);
    // The mean of the day's rated entries, rounded, or 0 where none is rated.
    int16_t ratingOfDay(int dayOfMonth) const;
    QPoint cellOf(QDate day) const;

    const journal::DayIndex& index_;
    QDate today_;
    QDate day_;
    int year_ = 0, month_ = 0;
    // The entries of each day of the month shown, [0] the 1st.
    std::vector<std::vector<int32_t>> monthEntries_;

    QLabel* monthLabel_ = nullptr;
    DayGrid* grid_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QListWidget* dayList_ = nullptr;
    QListView* undatedList_ = nullptr;
    QPushButton* todayButton_ = nullptr;
    QPushButton* showButton_ = nullptr;
};

}  // namespace journal_window
