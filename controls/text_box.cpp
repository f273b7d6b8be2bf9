#include "controls/text_box.h"

#include <QMimeData>

namespace controls {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
    const QString text = source->text();
    if (text.isEmpty()) return;
    insertPlainText(text);
    ensureCursorVisible();
}

}  // namespace controls
