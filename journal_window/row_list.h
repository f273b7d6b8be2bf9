#pragma once

#include <QHeaderView>
#include <QListView>
#include <QWidget>

namespace journal_window {

// The role of a cell whose text has a part to mark (the match in a line): a QPoint of its first
// character and its length.
inline constexpr int kMarkRole = Qt::UserRole + 1;

// A table that a screen reader reads one row at a time, each row one sentence: a list of rows, each
// named by its first column's accessible text, painted in the columns of a header above it. A table
// view would have each cell read by itself, with the row's sense lost between them.
class RowList : public QWidget {
    Q_OBJECT
public:
    explicit RowList(QWidget* parent = nullptr);
    // A table model: its columns are the header's, its first column's accessible text each row's sentence.
    // The list shows it through a model of its first column only (rows()->model()).
    void setModel(QAbstractItemModel* model);
    QListView* rows() const { return rows_; }
    QHeaderView* header() const { return header_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHeaderView* header_;
    QListView* rows_;
};

}  // namespace journal_window
