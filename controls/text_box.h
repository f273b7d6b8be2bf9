#pragma once

#include <QPlainTextEdit>

namespace controls {

// The multi-line text box of the journal window: a plain-text editor with a vertical scroll bar, whose
// text is the entry's text. Our own class, so that what comes in by typing and pasting can be kept to what
// the journal can hold.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
};

}  // namespace controls
