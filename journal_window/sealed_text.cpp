#include "journal_window/sealed_text.h"

#include "store/code_page.h"

namespace journal_window {

using store::kLoneCarriageReturn;
using store::kLoneLineFeed;

QString textFromUtf8(std::string_view utf8) {
    // This runs for every entry shown: most texts need only the decoding.
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!text.contains(QChar(u'\r')) && !text.contains(QChar(u'\n'))) return text;
    QChar* out = text.data();
    const QChar* in = text.constData();
    const QChar* const end = in + text.size();
    while (in != end) {
        const QChar c = *in++;
        if (c == u'\r') {
            if (in != end && *in == u'\n') {
                *out++ = QChar(u'\n');
                ++in;
            } else {
                *out++ = QChar(kLoneCarriageReturn);
            }
        } else if (c == u'\n') {
            *out++ = QChar(kLoneLineFeed);
        } else {
            *out++ = c;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

std::string utf8FromText(const QString& text) {
    QString stored = text;
    // The text box's paragraph break, as its document gives it, or as a plain LF, is the record's CR LF;
    // then the stand-ins of a lone LF and a lone CR go back to what they stand for. In this order, so
    // that no character put in is taken again.
    stored.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    stored.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    stored.replace(QChar(kLoneLineFeed), QChar(u'\n'));
    stored.replace(QChar(kLoneCarriageReturn), QChar(u'\r'));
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
