/*
 * Collects, block by block from the start of the document, the stretches whose layout formats
 * carry a wave underline, so it sees a highlighter's extra formats and not the characters' own.
 */
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace testing_support {

// The words drawn with the wavy line, in their order.
inline QStringList markedWords(const QPlainTextEdit& box) {
    QStringList words;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

}  // namespace testing_support
