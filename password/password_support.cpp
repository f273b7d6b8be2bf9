#include "password/password_support.h"

#include "store/code_page.h"

namespace password {
namespace {

// Encodes `text`, one byte per character.
std::string encode(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Outside the code page by definition; one character, so one byte.
            ++i;
            bytes.push_back('?');
            continue;
        }
        const char16_t ch = unit.unicode();
        bytes.push_back(static_cast<char>(store::encodeCodePageChar(ch)));
    }
    return bytes;
}

}  // namespace

void showPasswordMessage(platform::Host& host, QWidget* parent, const QString& text) {
    host.messageBox(parent, text, platform::kApplicationTitle, platform::MessageIcon::None,
                    platform::MessageButtons::Ok);
}

std::string codePageBytes(const QString& text) {
    return encode(text);
}


}  // namespace password
