#include "journal_window/record_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "store/code_page.h"

namespace journal_window {
namespace {

using store::kLoneCarriageReturn;
using store::kLoneLineFeed;

bool holds(char32_t ch) { return ch <= 0xFFFF && store::codePageHolds(static_cast<char16_t>(ch)); }

// Letters drawn with a stroke or bar have no decomposition in Unicode, but their plain letter is what a
// reader of the stored text would expect in their place.
char32_t plainLetterOf(char32_t ch) {
    switch (ch) {
        case U'\u0141': return U'L';  // Ł
        case U'\u0142': return U'l';  // ł
        case U'\u0110': return U'D';  // Đ
        case U'\u0111': return U'd';  // đ
        case U'\u0126': return U'H';  // Ħ
        case U'\u0127': return U'h';  // ħ
        case U'\u0166': return U'T';  // Ŧ
        case U'\u0167': return U't';  // ŧ
        case U'\u0131': return U'i';  // ı, the dotless i
        case U'\u0180': return U'b';  // ƀ
        case U'\u0197': return U'I';  // Ɨ
        case U'\u01B5': return U'Z';  // Ƶ
        case U'\u01B6': return U'z';  // ƶ
        default: return 0;
    }
}

// What one character the code page cannot hold is stored as: its decomposition without the marks, where
// every character left is one the code page holds (ő is o and a double acute; ﬁ is f and i), or "?".
void appendFolded(char32_t ch, QString& out) {
    if (const char32_t plain = plainLetterOf(ch)) {
        out += QChar(static_cast<char16_t>(plain));
        return;
    }
    QString kept;
    const QString parts = QChar::decomposition(ch);
    for (char32_t part : parts.toUcs4()) {
        if (QChar::isMark(part)) continue;
        if (!holds(part)) {
            kept.clear();
            break;
        }
        kept += QChar(static_cast<char16_t>(part));
    }
    out += kept.isEmpty() ? QStringLiteral("?") : kept;
}

}  // namespace

QString textForEntry(const QString& typed) {
    // Composed first, so that a letter followed by a combining mark that the code page holds as one
    // letter (e and an acute accent) is kept as that letter.
    const QString text = typed.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(text.size());
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t ch = characters[i];
        switch (ch) {
            case U'\r':
                // CR LF, and a CR alone, are one line break.
                if (i + 1 < characters.size() && characters[i + 1] == U'\n') ++i;
                out += QChar(u'\n');
                continue;
            case U'\n':
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator: out += QChar(u'\n'); continue;
            default: break;
        }
        if (holds(ch)) {
            out += QChar(static_cast<char16_t>(ch));
        } else if (!QChar::isMark(ch)) {
            appendFolded(ch, out);
        }
    }
    return out;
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
