#include "password/password_commands.h"

#include <span>

#include "platform/messages.h"
#include "store/code_page.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace password {
namespace {

// The removal is made durable at once: a password taken away must not come back after a crash.
void removePasswordFile(const std::string& folder) {
    store::removeFile(store::pathIn(folder, store::kPasswordName));
    store::syncFolder(folder);
}

// Why the record cannot keep the answer as it was typed, or an empty text where it can. The message never
// names a character or the length of the answer: it is on the screen and is read aloud.
QString refusalOf(const QString& answer) {
    const std::u16string_view typed(reinterpret_cast<const char16_t*>(answer.utf16()),
                                    static_cast<size_t>(answer.size()));
    size_t characters = 0;
    bool held = true;
    for (size_t at = 0; at < typed.size(); ++characters) {
        const store::CodePageChar c = store::codePageCharAt(typed, at);
        held = held && c.held;
        at += c.units;
    }
    if (characters > PasswordRecord::kPasswordTextWidth) {
        return QStringLiteral(
            "Password not set: a password can have at most 20 characters. Nothing was changed.");
    }
    if (!held) {
        return QStringLiteral(
            "Password not set: it holds a character that the journal cannot keep. A password can hold the "
            "letters, digits and signs of Western European languages. Nothing was changed.");
    }
    return QString();
}

}  // namespace

void SetPassword(platform::Host& host, QWidget* parent, PasswordState& state, bool confirm) {
    const std::string folder = platform::folderPath(host);
    // password.dat is not touched while the question is open: a crash, a kill or a logout then leaves
    // the password as it was, never an empty file that no answer opens.
    const QString answer = host.inputBox(parent, QStringLiteral("Enter new password"),
                                         QStringLiteral("Password Entry"), /*masked=*/true);
    state.PasswordRecordLength = kPasswordRecordLength;
    state.PasswordRecordNo = 1;
    store::putFixedText(
        state.record.PasswordText,
        store::encodeCodePage({QStringView(answer).utf16(), static_cast<size_t>(answer.size())}));

    const std::span<const char> field = state.record.PasswordText;
    if (store::trimSpaces({field.data(), field.size()}).empty()) {
        platform::inform(host, parent, QStringLiteral("Password not set!"));
        // No password is left behind, whether one was set before or not.
        if (PasswordFilePresent(folder)) removePasswordFile(folder);
        return;
    }
    if (const QString refusal = refusalOf(answer); !refusal.isEmpty()) {
        state.record = PasswordRecord();
        platform::inform(host, parent, refusal);
        return;
    }

    // In one step and on the disk before the confirmation, so that the password the user was told of
    // is there after a crash, and until then the old one is.
    WritePasswordFile(folder, state.record);
    if (confirm) {
        platform::inform(
            host, parent,
            QStringLiteral("Password set. It will be asked for the next time Wendle Journal starts."));
    }
}

void DisablePassword(platform::Host& host, QWidget* parent, const std::string& folder) {
    if (!PasswordFilePresent(folder)) {
        platform::inform(host, parent, QStringLiteral("No password has been set!"));
        return;
    }
    removePasswordFile(folder);
    platform::inform(host, parent, QStringLiteral("Password disabled."));
}

}  // namespace password
