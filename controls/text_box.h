#pragma once

#include <QPlainTextEdit>
#include <functional>

class QMimeData;

namespace controls {

// The multi-line text box of the journal window: a plain-text editor with a vertical scroll bar, whose
// text is the entry's text. Our own class, so that what comes in by typing and pasting can be kept to what
// the journal can hold.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    // What text that comes in (typed, pasted, dropped, from an input method) becomes before it is put into
    // the box, so that the box shows what the owner will keep of it. Text the program sets is not passed
    // through it.
    using InputFilter = std::function<QString(const QString&)>;
    void setInputFilter(InputFilter filter) { inputFilter_ = std::move(filter); }

    // The most the box holds, `most` as `length` measures a text (the owner's stored size), so that the
    // box never shows more than the owner keeps. Typing or composing past it adds nothing and signals
    // typedPastLimit; a paste or a drop that does not fit is cut where it reaches the limit and signals
    // insertCut. Each character must take at most two of what `length` counts. Text the program sets is
    // not limited.
    using TextLength = std::function<qsizetype(QStringView)>;
    void setLimit(qsizetype most, TextLength length);

    // Which characters the owner keeps as they are; a line break always counts as kept. Typing or
    // composing text with a character it does not keep adds nothing of that text and signals typedUnkept,
    // so that the character is told of before it is lost. A paste or a drop takes such characters as the
    // filter gives them, and signals insertUnkept for those the filter can only give as "?". Where no
    // test is set, every character is kept.
    using CanKeep = std::function<bool(char32_t)>;
    void setCanKeep(CanKeep canKeep) { canKeep_ = std::move(canKeep); }

    // Puts `text` in place of the characters from `start` to `end` as typing it over them would: through
    // the filter and within the limit, as one step of the undo history, with the change signalled as any
    // typing. A choice from a list (a spelling suggestion) edits the entry this way, so that it is kept
    // and undone as typing is. False where it does not fit (typedPastLimit) and nothing changed.
    bool replaceRange(int start, int end, const QString& text);

signals:
    void typedPastLimit();
    // Characters of a paste or a drop, as they were after the filter, that were left out.
    void insertCut(qsizetype charactersLeftOut);
    // The characters, each once, of typed or composed text that the owner does not keep.
    void typedUnkept(const QString& characters);
    // How many characters of a paste or a drop came in as "?", and which ones, each once.
    void insertUnkept(qsizetype count, const QString& characters);

protected:
    // Enter makes a line break with or without Shift: the toolkit's Shift+Enter inserts a line separator
    // within the paragraph, which a plain text cannot hold. A typed character goes through the filter.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Every paste (Ctrl+V, Shift+Insert, the context menu, a middle click from the primary selection) and
    // every drop comes in through these two. Only plain text is taken, and it is asked for in a way that
    // holds when the clipboard is empty or its owner has gone away.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QString filtered(const QString& text) const { return inputFilter_ ? inputFilter_(text) : text; }
    // The characters of `text`, each once, that the owner does not keep.
    QString unkeptIn(const QString& text) const;
    void tellUnkeptOfInsert(const QString& text);
    // Whether `text` fits in place of the selection; false signals typedPastLimit.
    bool takesTyped(const QString& text);
    bool fits(const QString& text) const;
    // The longest start of `text` that fits in place of the selection.
    qsizetype fittingLength(const QString& text) const;

    InputFilter inputFilter_;
    CanKeep canKeep_;
    qsizetype most_ = -1;
    TextLength length_;
};

}  // namespace controls
