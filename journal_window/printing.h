#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QRadioButton;
class QSpinBox;
class QTextCursor;

namespace journal_window {

// File, Print...'s first question: the entry shown, or a range of entries by number. A dialog of its own
// before the print dialog, whose page range counts pages, not entries.
class PrintRangeDialog : public QDialog {
public:
    PrintRangeDialog(int32_t currentEntry, int32_t entryCount, QWidget* parent);

    bool shownOnly() const;
    int32_t first() const;
    int32_t last() const;

private:
    QRadioButton* shown_ = nullptr;
    QRadioButton* range_ = nullptr;
    QSpinBox* from_ = nullptr;
    QSpinBox* to_ = nullptr;
};

// One entry as it goes on paper: its heading, its rating line, its text, each a block of its own.
struct PrintedEntry {
    int32_t number = 0;
    QString day;
    QString date;
    QString text;
    int16_t rating = 0;
    bool damaged = false;
};
void addPrintedEntry(QTextCursor& cursor, const PrintedEntry& entry);

}  // namespace journal_window
