#pragma once

#include <QDate>
#include <QDialog>
#include <QWidget>
#include <vector>

#include "journal/day_stats.h"
#include "journal/journal.h"

class QLabel;
class QTableView;

namespace journal_window {

// Entries a month as bars and the month's mean rating as a line over them, a month to a bar, painted
// only where it is seen: a journal of many years is a wide chart in a scroll area. It takes no focus; the
// table beside it holds the same numbers for the keyboard and a screen reader.
class MonthChart : public QWidget {
    Q_OBJECT
public:
    MonthChart(std::vector<journal::MonthCount> months, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The month at the centre of attention, marked, or -1.
    void setMarked(int month);
    int xOfMonth(int month) const;
    // The room of a month: its bar and the gap after it.
    int step() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<journal::MonthCount> months_;
    int32_t most_ = 1;
    int marked_ = -1;
};

// Statistics: the entries, words and characters of the journal, its months as a chart and a table, the
// longest and the current run of days written, and what the entry shown holds against its limit.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(const journal::JournalTally& tally, const journal::DayIndex& index, QDate today,
                     const QString& entryHolds, QWidget* parent = nullptr);

    // The summary as the window shows and a screen reader reads it.
    QString summary() const;

private:
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
    MonthChart* chart_ = nullptr;
};

// What the hint line says of the entry shown: "Entry 5 holds 1234 of 6000 characters."
QString entryHoldsText(int32_t entry, qsizetype characters);

}  // namespace journal_window
