#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "journal/find_all.h"

class QLabel;

namespace journal_window {

class Form1;
class RowList;
class TagModel;

// The window "Tags": every "#word" of the entries' texts with the number of entries that hold it, in
// the order of the tags. Enter or a double click on a tag fills Find All with its entries. Escape closes
// and gives the focus back to where it was.
class TagsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TagsWindow(Form1& journalWindow);
    // Counts the tags of the journal as it is now, then shows the window with the focus on the list.
    void open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(int row);

    Form1& journalWindow_;
    RowList* tags_ = nullptr;
    TagModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QPointer<QWidget> returnFocus_;
};

}  // namespace journal_window
