#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "journal/find_all.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class Announcer;
}

namespace journal_window {

class Form1;
class FoundModel;
class RowList;

// The window "Find All": every entry that holds the search text (by the search's own rules) or a tag,
// one row each, filled as the pass goes on through the journal a slice at a time, so that the first rows
// show at once and the window answers the keys throughout. It stays open: Enter or a double click on a
// row shows that entry in the journal window, F3 and Shift+F3 go to the next and the previous row and
// show it, Escape closes and gives the focus back to where it was.
class FindAllWindow : public QWidget {
    Q_OBJECT
public:
    explicit FindAllWindow(Form1& journalWindow);

    // Shown and brought to the front with the focus in the text field; the focus goes back to the
    // control that had it before, in whichever window, when this one closes.
    void open();
    // The entries that hold the text typed, or the tag (without its "#"), from the start of the journal.
    void findText(const QString& typed);
    void findTag(const QString& tag);

    // For tests and benchmarks: whether the pass is still going, and the rows so far.
    bool searching() const { return searching_; }
    int rowCount() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find();
    void start();
    void scheduleSlice(int delayMs);
    void runSlice();
    void finish();
    void showRow(int row);
    void moveRow(int step);
    void tellCount();

    Form1& journalWindow_;
    QLineEdit* findWhat_ = nullptr;
    QPushButton* findButton_ = nullptr;
    RowList* results_ = nullptr;
    QLabel* count_ = nullptr;
    controls::Announcer* announcer_ = nullptr;
    FoundModel* model_ = nullptr;

    std::optional<journal::FindPattern> pattern_;
    journal::FindQuery query_;
    QString shownQuery_;
    // The field's text that stands for the tag looked for, so that Find again looks for the tag, not
    // for a digit and the word ("#" is any digit in a search text).
    QString tagText_;
    // The pass: the next entry to read, the count it runs to, the slice's size in blocks of records, and a
    // number that each new pass or close moves on, so that a slice of an old pass does nothing.
    int32_t next_ = 0;
    int32_t countTo_ = 0;
    int32_t sliceRecords_ = 0;
    uint64_t pass_ = 0;
    bool searching_ = false;
    QElapsedTimer passTime_;
    QPointer<QWidget> returnFocus_;
};

}  // namespace journal_window
