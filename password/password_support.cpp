#include "password/password_support.h"

#include <QFile>

#include "store/code_page.h"

namespace password {
namespace {

// Encodes `text`; `allHeld` tells whether every character had a byte of its own.
std::string encode(const QString& text, bool& allHeld) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    allHeld = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Outside the code page by definition; one character, so one byte.
            ++i;
            bytes.push_back('?');
            allHeld = false;
            continue;
        }
        const char16_t ch = unit.unicode();
        if (!store::codePageHolds(ch)) allHeld = false;
        bytes.push_back(static_cast<char>(store::encodeCodePageChar(ch)));
    }
    return bytes;
}

}  // namespace

std::string folderPath(platform::Host& host) {
    return QFile::encodeName(host.folder()).toStdString();
}

void showPasswordMessage(platform::Host& host, QWidget* parent, const QString& text) {
    host.messageBox(parent, text, platform::kApplicationTitle, platform::MessageIcon::None,
                    platform::MessageButtons::Ok);
}

std::string codePageBytes(const QString& text) {
    bool allHeld = true;
    return encode(text, allHeld);
}

std::optional<std::string> exactCodePageBytes(const QString& text) {
    bool allHeld = true;
    std::string bytes = encode(text, allHeld);
    if (!allHeld) return std::nullopt;
    return bytes;
}

}  // namespace password
