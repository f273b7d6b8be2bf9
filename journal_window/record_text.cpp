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
    // Written into a string of the right size at once: this runs for every entry shown.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                *out++ = QChar(u'\n');
                ++i;
            } else {
                *out++ = QChar(kLoneCarriageReturn);
            }
        } else if (byte == '\n') {
            *out++ = QChar(kLoneLineFeed);
        } else {
            *out++ = QChar(store::decodeCodePageByte(byte));
        }
    }
    text.truncate(out - text.constData());
    return text;
}

std::string fieldFromText(const QString& text) {
    // At most two bytes a character (a line break becomes CR LF); sized once, cut to length at the end.
    std::string bytes(static_cast<size_t>(text.size()) * 2, '\0');
    char* out = bytes.data();
    const QChar* in = text.constData();
    const QChar* const end = in + text.size();
    for (; in != end; ++in) {
        const char16_t ch = in->unicode();
        // A character beyond the first 65536 takes two UTF-16 units; it is one character the code page
        // cannot hold, so it becomes one "?", not two.
        if (in->isHighSurrogate() && in + 1 != end && in[1].isLowSurrogate()) ++in;
        switch (ch) {
            case u'\n':
            case QChar::ParagraphSeparator:
                *out++ = '\r';
                *out++ = '\n';
                break;
            case kLoneLineFeed: *out++ = '\n'; break;
            case kLoneCarriageReturn: *out++ = '\r'; break;
            default: *out++ = static_cast<char>(store::encodeCodePageChar(ch));
        }
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

QString rawText(const QPlainTextEdit& box) { return box.document()->toRawText(); }

}  // namespace journal_window
