#include "journal_window/sealed_text.h"

#include "store/code_page.h"

namespace journal_window {

using store::kLoneCarriageReturn;
using store::kLoneLineFeed;

QString textFromUtf8(std::string_view utf8) {
    const QString decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString text;
    text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        if (c == u'\r') {
            if (i + 1 < decoded.size() && decoded.at(i + 1) == u'\n') {
                text += QChar(u'\n');
                ++i;
            } else {
                text += QChar(kLoneCarriageReturn);
            }
        } else if (c == u'\n') {
            text += QChar(kLoneLineFeed);
        } else {
            text += c;
        }
    }
    return text;
}

std::string utf8FromText(const QString& text) {
    QString stored;
    stored.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The text box's paragraph break, as its document gives it, or as a plain LF.
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            stored += QStringLiteral("\r\n");
        } else if (c == kLoneLineFeed) {
            stored += QChar(u'\n');
        } else if (c == kLoneCarriageReturn) {
            stored += QChar(u'\r');
        } else {
            stored += c;
        }
    }
    return stored.toStdString();
}

qsizetype sealedLength(QStringView text) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The second half of a pair is the same character.
        if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        length += c == u'\n' || c == QChar::ParagraphSeparator ? 2 : 1;
    }
    return length;
}

QString lineBreaksForEntry(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c == u'\r') {
            if (i + 1 < typed.size() && typed.at(i + 1) == u'\n') ++i;
            out += QChar(u'\n');
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += QChar(u'\n');
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace journal_window
