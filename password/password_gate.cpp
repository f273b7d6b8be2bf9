#include "password/password_gate.h"

#include <string>

#include "platform/messages.h"
#include "store/code_page.h"

namespace password {
namespace {

bool endAtGate(platform::Host& host, QWidget* parent, PasswordState& state, const QString& message) {
    platform::inform(host, parent, message);
    state.PasswordFileNo.close();
    host.endProgram();
    return false;
}

// The gate with the password file open on PasswordFileNo; closes it.
bool askAtGate(platform::Host& host, QWidget* parent, PasswordState& state) {
    state.PasswordCount = state.PasswordFileNo.count();

    const QString answer = host.inputBox(parent, QStringLiteral("Enter password:"),
                                         QStringLiteral("PASSWORD GATE"), /*masked=*/true);
    if (answer.isEmpty())
        return endAtGate(host, parent, state, QStringLiteral("Sorry, you must enter a password"));

    // Typed blanks count, stored ones do not: only the stored side is trimmed. Both sides go through the
    // same byte table for upper case, so a text keeps its length and "ß" never turns into "SS".
    // The answer is encoded as Set Password stored it, a character the code page lacks as "?", so that a
    // password typed as it was set always opens the journal again.
    const std::string typed = store::upperCaseBytes(
        store::encodeCodePage({QStringView(answer).utf16(), static_cast<size_t>(answer.size())}));

    if (!PasswordFileHolds(state, typed))
        return endAtGate(host, parent, state, QStringLiteral("Password INCORRECT!"));
    state.PasswordFileNo.close();
    return true;
}

}  // namespace

bool PasswordGate(platform::Host& host, QWidget* parent, PasswordState& state) {
    const std::string folder = platform::folderPath(host);
    if (!PasswordFilePresent(folder)) return true;

    OpenPasswordFile(state, folder);
    try {
        return askAtGate(host, parent, state);
    } catch (...) {
        // No way out leaves the descriptor open. The failure on its way is the one to tell, so this
        // close, without a report, has nothing to add.
        state.PasswordFileNo = store::RecordFile(state.PasswordRecordLength);
        throw;
    }
}

}  // namespace password
