#include "password/password_support.h"

#include "store/code_page.h"

namespace password {

void showPasswordMessage(platform::Host& host, QWidget* parent, const QString& text) {
    host.messageBox(parent, text, platform::kApplicationTitle, platform::MessageIcon::None,
                    platform::MessageButtons::Ok);
}

std::string codePageBytes(const QString& text) {
    return store::encodeCodePage({QStringView(text).utf16(), static_cast<size_t>(text.size())});
}


}  // namespace password
