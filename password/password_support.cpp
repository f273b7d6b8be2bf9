/*
 * Views the QString's UTF-16 units in place and has the store encode them.
 */
#include "password/password_support.h"

#include "store/code_page.h"

namespace password {

std::string codePageBytes(const QString& text) {
    return store::encodeCodePage({QStringView(text).utf16(), static_cast<size_t>(text.size())});
}

}  // namespace password
