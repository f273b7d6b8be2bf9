/*
 * Answers a screen reader's questions about the text box, and carries out its edits, through Qt's
 * accessibility interfaces. The object keeps no copy of text, caret or selection; it works its
 * answers out from the box at the time of the call. Offsets are indexes into the box's plain text,
 * clamped by held, directly or by way of cursorFor, before a cursor or substring is made from
 * them. Questions about units of text go through unitAt, which asks lineAt for wrapped lines.
 * Edits take two paths: deleteText changes the document through a cursor, while insertText and
 * replaceText select a range and send the box an input method event.
 */
#include "controls/text_box_accessible.h"

#include <QAccessibleWidget>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "controls/text_box.h"

namespace controls {
namespace {

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The result is a bare void pointer that the caller casts back to the interface it asked for.
    // With several base classes those interfaces lie at different addresses within the object, so
    // the static_cast has to pick the right one before the type is lost.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return plain();
        return QAccessibleWidget::text(t);
    }

    // The selection: the box has at most one.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // selectionStart is the smaller offset whichever way the selection was made, so a backward
        // selection is reported in ascending order too.
        const QTextCursor cursor = box()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection()) return;
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    // With room for one selection, adding one replaces whatever was selected.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) return;
        // textCursor hands out a copy, so the box changes only when the cursor is set back.
        // Clearing leaves the caret where it was.
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        box()->setTextCursor(cursorFor(startOffset, endOffset));
    }

    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(cursorFor(position, position)); }

    // A range that is reversed or empty after clamping gives an empty string. In "abc", 1 to 10
    // becomes 1 to 3 and gives "bc".
    QString text(int startOffset, int endOffset) const override {
        const QString all = plain();
        const int start = held(startOffset, all.size());
        const int end = held(endOffset, all.size());
        return end > start ? all.mid(start, end - start) : QString();
    }
    int characterCount() const override { return static_cast<int>(plain().size()); }

    // Lines are the lines the box shows, wrapped at its width; characters, words and sentences are found
    // by the toolkit's rules on the text as it is now. The toolkit's own answers for these can run forever
    // at the end of the text, so they are worked out here.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        unitAt(offset, type, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        // Finds the unit at offset, then the one holding the character just before it. For words
        // in "ab cd", offset 4 lies in 3 to 5, so unitAt(2) gives 2 to 3: the space, which is a
        // unit of its own.
        int start = 0, end = 0;
        unitAt(offset, type, &start, &end);
        *startOffset = *endOffset = start;
        if (start == 0) return QString();
        unitAt(start - 1, type, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        int start = 0, end = 0;
        unitAt(offset, type, &start, &end);
        *startOffset = *endOffset = end;
        // Nothing follows a unit that reaches the end of the text; both offsets then stay at that
        // unit's end.
        if (end >= characterCount() || end == start) return QString();
        unitAt(end, type, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    QRect characterRect(int offset) const override {
        const QTextCursor cursor = cursorFor(offset, offset);
        // cursorRect gives the caret's place in viewport coordinates, so the width is replaced by
        // the character's own and the corner mapped to the screen. A line break or the end of the
        // text has no glyph to measure and gets a width of 1.
        QRect place = box()->cursorRect(cursor);
        const QString next = text(cursor.position(), cursor.position() + 1);
        const int width =
            next.isEmpty() || next == QLatin1String("\n") ? 1 : box()->fontMetrics().horizontalAdvance(next);
        place.setWidth(width);
        return QRect(box()->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(inside)) return -1;
        return box()->cursorForPosition(inside).position();
    }
    void scrollToSubstring(int startIndex, int) override {
        const QRect place = box()->cursorRect(cursorFor(startIndex, startIndex));
        // The bar of a QPlainTextEdit counts lines, not pixels, so the pixel distance is divided
        // by the line height. With a spacing of 20, a top of 300 below a viewport 200 high moves
        // the bar on by 15.
        QScrollBar* bar = box()->verticalScrollBar();
        if (place.top() < 0 || place.bottom() > box()->viewport()->height())
            bar->setValue(bar->value() + place.top() / std::max(1, box()->fontMetrics().lineSpacing()));
    }
    // Plain text: no attributes, one run over the whole text.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    void deleteText(int startOffset, int endOffset) override {
        // Edits made through a QTextCursor ignore the widget's read-only setting, so it has to be
        // checked here.
        if (box()->isReadOnly()) return;
        QTextCursor cursor = cursorFor(startOffset, endOffset);
        cursor.removeSelectedText();
        box()->setTextCursor(cursor);
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (box()->isReadOnly()) return;
        // The selection must be set before the event is sent, since the committed text goes in
        // where the selection is.
        box()->setTextCursor(cursorFor(startOffset, endOffset));
        // As the text of an input method comes in: through the box's own filter, replacing the selection.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(box(), &commit);
    }

private:
    // The cast holds because the constructor accepts nothing but a TextBox.
    TextBox* box() const { return static_cast<TextBox*>(widget()); }
    // toPlainText writes one line feed for each paragraph separator, which keeps string indexes
    // equal to cursor positions.
    QString plain() const { return box()->toPlainText(); }

    static int held(int offset, qsizetype length) { return std::clamp(offset, 0, static_cast<int>(length)); }

    // A cursor from start to end, both held to the text.
    QTextCursor cursorFor(int start, int end) const {
        const int length = characterCount();
        QTextCursor cursor(box()->document());
        // The first call places anchor and caret together, the second moves the caret alone. The
        // caret therefore ends at `end`, and a start beyond it makes a backward selection.
        cursor.setPosition(held(start, length));
        cursor.setPosition(held(end, length), QTextCursor::KeepAnchor);
        return cursor;
    }

    // The unit of the kind that holds offset (held to the text; -1 is the end): start and end, empty at
    // the end of the text.
    void unitAt(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const {
        const QString all = plain();
        const int length = static_cast<int>(all.size());
        // -1 has to be recognised before clamping, which would turn it into 0.
        offset = offset == -1 ? length : held(offset, length);
        *startOffset = *endOffset = offset;
        if (offset == length && type != QAccessible::NoBoundary) return;
        switch (type) {
            case QAccessible::NoBoundary:
                *startOffset = 0;
                *endOffset = length;
                return;
            case QAccessible::LineBoundary:
                // Without a laid-out line the answer falls back to the whole paragraph.
                if (lineAt(offset, startOffset, endOffset)) return;
                [[fallthrough]];
            case QAccessible::ParagraphBoundary: {
                *startOffset = static_cast<int>(all.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
                // The search begins at offset itself, so a line break belongs to the paragraph it
                // ends: in "ab\ncd", offsets 0 to 2 have the end 3.
                const qsizetype next = all.indexOf(QLatin1Char('\n'), offset);
                *endOffset = next < 0 ? length : static_cast<int>(next) + 1;
                return;
            }
            case QAccessible::CharBoundary:
            case QAccessible::WordBoundary:
            case QAccessible::SentenceBoundary: {
                const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                                  : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                      : QTextBoundaryFinder::Sentence;
                QTextBoundaryFinder finder(kind, all);
                finder.setPosition(offset);
                // An offset on a boundary starts its own unit; stepping back from there would give
                // the unit before. Inside a surrogate pair at 0 to 2, offset 1 is no boundary and
                // steps back to 0.
                const qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
                // Looking for the start may have moved the finder, so it is put back before the
                // end is sought.
                finder.setPosition(offset);
                const qsizetype end = finder.toNextBoundary();
                *startOffset = start < 0 ? 0 : static_cast<int>(start);
                *endOffset = end < 0 ? length : static_cast<int>(end);
                return;
            }
        }
    }

    // The shown line that holds offset, with the line break that ends it; false where the text is not
    // laid out.
    bool lineAt(int offset, int* startOffset, int* endOffset) const {
        const QTextBlock block = box()->document()->findBlock(offset);
        const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
        if (layout == nullptr || layout->lineCount() == 0) return false;
        // Layout positions count from the start of the block. block.length() includes the
        // separator, so the last index allowed is the one just after the block's text.
        const QTextLine line =
            layout->lineForTextPosition(std::min(offset - block.position(), block.length() - 1));
        if (!line.isValid()) return false;
        *startOffset = block.position() + line.textStart();
        *endOffset = *startOffset + line.textLength();
        const bool lastOfBlock = line.lineNumber() == layout->lineCount() - 1;
        // The last block also counts a separator in its length, though the plain text has no line
        // feed there, hence the test for a following block. In "ab\ncd" the first line ends at 3,
        // the second at 5.
        if (lastOfBlock && block.next().isValid()) *endOffset = block.position() + block.length();
        *endOffset = std::min(*endOffset, characterCount());
        return true;
    }
};

}  // namespace

// The new object is not kept here; whoever receives the pointer owns it.
QAccessibleInterface* makeTextBoxAccessible(TextBox* box) { return new TextBoxAccessible(box); }

}  // namespace controls
