#include "password/password_commands.h"

#include <span>

#include "password/password_support.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace password {
namespace {

// The removal is made durable at once: a password taken away must not come back after a crash.
void removePasswordFile(const std::string& folder) {
    store::removeFile(store::pathIn(folder, kPasswordFileName));
    store::syncFolder(folder);
}

}  // namespace

void SetPassword(platform::Host& host, QWidget* parent, PasswordState& state, bool confirm) {
    const std::string folder = platform::folderPath(host);
    OpenPasswordFile(state, folder);
    PasswordFileGuard guard(state);

    const QString answer = host.inputBox(parent, QStringLiteral("Enter new password"),
                                         QStringLiteral("Password Entry"), /*masked=*/true);
    store::putFixedText(state.record.PasswordText, codePageBytes(answer));

    const std::span<const char> field = state.record.PasswordText;
    if (store::trimSpaces({field.data(), field.size()}).empty()) {
        showPasswordMessage(host, parent, QStringLiteral("Password not set!"));
        ClosePasswordFile(state);
        // The open above created the file if there was none; either way no password is left behind.
        if (PasswordFilePresent(folder)) removePasswordFile(folder);
        return;
    }

    WritePasswordRecord(state, state.PasswordRecordNo, state.record);
    // On the disk before the close, so that the password the user was told of is there after a crash.
    SyncPasswordFile(state);
    ClosePasswordFile(state);
    if (confirm) {
        showPasswordMessage(
            host, parent,
            QStringLiteral("Password set. It will be asked for the next time Wendle Journal starts."));
    }
}

void DisablePassword(platform::Host& host, QWidget* parent, const std::string& folder) {
    if (!PasswordFilePresent(folder)) {
        showPasswordMessage(host, parent, QStringLiteral("No password has been set!"));
        return;
    }
    removePasswordFile(folder);
    showPasswordMessage(host, parent, QStringLiteral("Password disabled."));
}

}  // namespace password
