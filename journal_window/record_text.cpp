#include "journal_window/record_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "store/code_page.h"

namespace journal_window {
namespace {

constexpr char16_t kLoneLineFeed = 0x2028;
constexpr char16_t kLoneCarriageReturn = 0xE00D;

}  // namespace

QString textFromField(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                text.append(QChar(u'\n'));
                ++i;
            } else {
                text.append(QChar(kLoneCarriageReturn));
            }
        } else if (byte == '\n') {
            text.append(QChar(kLoneLineFeed));
        } else {
            text.append(QChar(store::decodeCodePageByte(byte)));
        }
    }
    return text;
}

std::string fieldFromText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()) + 64);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character beyond the first 65536 takes two UTF-16 units; it is one character the code page
        // cannot hold, so it becomes one "?", not two.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        switch (ch.unicode()) {
            case u'\n':
            case QChar::ParagraphSeparator:
                bytes += "\r\n";
                break;
            case kLoneLineFeed: bytes += '\n'; break;
            case kLoneCarriageReturn: bytes += '\r'; break;
            default: bytes += static_cast<char>(store::encodeCodePageChar(ch.unicode()));
        }
    }
    return bytes;
}

QString rawText(const QPlainTextEdit& box) { return box.document()->toRawText(); }

}  // namespace journal_window
