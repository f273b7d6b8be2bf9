#include "journal_window/record_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "store/code_page.h"
#include "store/text_fold.h"

namespace journal_window {
namespace {

using store::kLoneCarriageReturn;
using store::kLoneLineFeed;

bool holds(char32_t ch) { return ch <= 0xFFFF && store::codePageHolds(static_cast<char16_t>(ch)); }

}  // namespace

QString textForEntry(const QString& typed) {
    // Composed first, so that a letter followed by a combining mark that the code page holds as one
    // letter (e and an acute accent) is kept as that letter; the fold is the store's, which
    // --decrypt --fold makes too.
    const QList<uint> units = typed.toUcs4();
    const std::u32string characters = store::composedText(std::u32string(units.begin(), units.end()));
    std::u32string out;
    out.reserve(characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t ch = characters[i];
        switch (ch) {
            case U'\r':
                // CR LF, and a CR alone, are one line break.
                if (i + 1 < characters.size() && characters[i + 1] == U'\n') ++i;
                out += U'\n';
                continue;
            case U'\n':
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator: out += U'\n'; continue;
            default: break;
        }
        if (holds(ch)) {
            out += ch;
        } else {
            store::appendFolded(ch, out);
        }
    }
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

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
    return store::encodeCodePage({QStringView(text).utf16(), static_cast<size_t>(text.size())},
                                 store::LineBreaks::Record);
}

qsizetype storedLength(QStringView text) {
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<size_t>(text.size()));
    qsizetype length = 0;
    for (size_t at = 0; at < units.size();) {
        const store::CodePageChar c = store::codePageCharAt(units, at, store::LineBreaks::Record);
        length += c.length;
        at += c.units;
    }
    return length;
}

QString rawText(const QPlainTextEdit& box) { return box.document()->toRawText(); }

}  // namespace journal_window
