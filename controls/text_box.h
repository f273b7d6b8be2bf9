#pragma once

#include <QPlainTextEdit>

class QMimeData;

namespace controls {

// The multi-line text box of the journal window: a plain-text editor with a vertical scroll bar, whose
// text is the entry's text. Our own class, so that what comes in by typing and pasting can be kept to what
// the journal can hold.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

protected:
    // Every paste (Ctrl+V, Shift+Insert, the context menu, a middle click from the primary selection) and
    // every drop comes in through these two. Only plain text is taken, and it is asked for in a way that
    // holds when the clipboard is empty or its owner has gone away.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace controls
