#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace controls {
class Announcer;
class TextBox;
}  // namespace controls

namespace spelling {

class SpellChecking;

// "Check Spelling": the misspelt words of the box one by one, from the start of the text, each shown
// with its sentence and the suggestions, and said to a screen reader as one sentence. Change puts the
// suggestion chosen in its place through the box's own editing; Ignore and Add to Dictionary take the
// word as spelt right (for the run, or for good) and go on to the next. Modal to the window, so that the
// text cannot change under it, but run without a loop of its own.
class SpellingDialog : public QDialog {
    Q_OBJECT
public:
    SpellingDialog(SpellChecking& checking, controls::TextBox* box, QWidget* parent);

    // From the start of the text again.
    void start();

    // What the dialog shows and says now, for tests.
    QString word() const { return word_; }
    QString sentence() const;
    QStringList suggestions() const { return suggestions_; }
    QString spoken() const;

private:
    void showNext();
    void change();
    void ignore();
    void add();
    void showDone();

    SpellChecking& checking_;
    controls::TextBox* box_;
    // Where the next word is looked for, and the word shown.
    int from_ = 0;
    int start_ = 0;
    int end_ = 0;
    QString word_;
    QStringList suggestions_;

    QLabel* wordLabel_;
    QLabel* sentenceLabel_;
    QListWidget* suggestionList_;
    QPushButton* changeButton_;
    QPushButton* ignoreButton_;
    QPushButton* addButton_;
    QPushButton* closeButton_;
    controls::Announcer* announcer_;
};

}  // namespace spelling
