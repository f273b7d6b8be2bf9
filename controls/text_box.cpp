#include "controls/text_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace controls {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TextBox::setLimit(qsizetype most, TextLength length) {
    most_ = most;
    length_ = std::move(length);
}

bool TextBox::fits(const QString& text) const {
    if (most_ < 0 || text.isEmpty()) return true;
    // A character takes at most two, so a box well below the limit needs no measuring on every key.
    if (2 * (document()->characterCount() + text.size()) <= most_) return true;
    const QTextCursor cursor = textCursor();
    const qsizetype held = length_(document()->toRawText()) - length_(cursor.selectedText());
    return held + length_(text) <= most_;
}

qsizetype TextBox::fittingLength(const QString& text) const {
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(text.left(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    // Never half of a surrogate pair.
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate()) --low;
    return low;
}

QString TextBox::unkeptIn(const QString& text) const {
    if (!canKeep_) return QString();
    // Composed first: a letter and a combining mark that make one kept letter are that letter.
    QList<uint> unkept;
    for (char32_t ch : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        switch (ch) {
            case U'\r':
            case U'\n':
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator: continue;
            default: break;
        }
        if (!canKeep_(ch) && !unkept.contains(ch)) unkept.push_back(ch);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(unkept.constData()), unkept.size());
}

void TextBox::tellUnkeptOfInsert(const QString& text) {
    const QString unkept = unkeptIn(text);
    if (unkept.isEmpty()) return;
    // Those that the filter gives a kept letter for (ł as l) are kept in that form; the rest are lost.
    QList<uint> lost;
    for (char32_t ch : unkept.toUcs4()) {
        if (filtered(QString::fromUcs4(&ch, 1)) == QStringLiteral("?")) lost.push_back(ch);
    }
    if (lost.isEmpty()) return;
    qsizetype count = 0;
    for (char32_t ch : text.normalized(QString::NormalizationForm_C).toUcs4()) count += lost.contains(ch);
    emit insertUnkept(count,
                      QString::fromUcs4(reinterpret_cast<const char32_t*>(lost.constData()), lost.size()));
}

bool TextBox::replaceRange(int start, int end, const QString& text) {
    if (isReadOnly()) return false;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    const QString kept = filtered(text);
    if (!takesTyped(kept)) return false;
    cursor.insertText(kept);
    setTextCursor(cursor);
    return true;
}

bool TextBox::takesTyped(const QString& text) {
    if (fits(text)) return true;
    emit typedPastLimit();
    return false;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isReadOnly() && !takesTyped(QStringLiteral("\n"))) {
        event->accept();
        return;
    }
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    const QString text = event->text();
    // By the character, not its first code unit: an emoji's key gives a surrogate pair, whose first half
    // alone is no printable character, and would go past the filter into the box.
    if (enter || text.isEmpty() || !QChar::isPrint(text.toUcs4().constFirst())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString kept = filtered(text);
    if (kept == text && fits(kept)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A combining mark typed on its own after a letter: where the two make one letter that the box keeps
    // (e and an acute accent make é), that letter takes the place of the one before.
    QTextCursor cursor = textCursor();
    if (text.size() == 1 && text.at(0).isMark() && !cursor.hasSelection() && !cursor.atBlockStart()) {
        QTextCursor before = cursor;
        before.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        const QString pair = before.selectedText() + text;
        const QString joined = filtered(pair);
        if (joined.size() == 1 && joined != before.selectedText()) {
            before.insertText(joined);
            setTextCursor(before);
            event->accept();
            return;
        }
    }
    if (!isReadOnly()) {
        if (const QString unkept = unkeptIn(text); !unkept.isEmpty()) {
            emit typedUnkept(unkept);
            event->accept();
            return;
        }
    }
    if (!isReadOnly() && !takesTyped(kept)) {
        event->accept();
        return;
    }
    // The same key, typing what the box will keep: the toolkit still replaces a selection and merges the
    // typing into one step of the undo history.
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    QString kept = filtered(commit);
    if (const QString unkept = isReadOnly() ? QString() : unkeptIn(commit); !unkept.isEmpty()) {
        emit typedUnkept(unkept);
        kept.clear();
    }
    if (!kept.isEmpty() && !takesTyped(kept)) kept.clear();
    if (commit.isEmpty() || kept == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && source->hasText();
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    // The toolkit's own insertion is never called: on an X clipboard whose owner has gone away, or that
    // nobody owns, the data offers no formats at all, and Qt 6.4 reads the first format of that empty list
    // and crashes, losing everything typed since the last store. Asking for the text alone is safe there:
    // the text of a selection that cannot be fetched comes back empty, and an empty paste changes nothing.
    if (source == nullptr || isReadOnly()) return;
    const QString given = source->text();
    QString text = filtered(given);
    if (text.isEmpty()) return;
    qsizetype leftOut = 0;
    if (!fits(text)) {
        const qsizetype kept = fittingLength(text);
        leftOut = QStringView(text).mid(kept).toUcs4().size();
        text.truncate(kept);
    }
    if (!text.isEmpty()) {
        insertPlainText(text);
        ensureCursorVisible();
    }
    tellUnkeptOfInsert(given);
    if (leftOut > 0) emit insertCut(leftOut);
}

}  // namespace controls
