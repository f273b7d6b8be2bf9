#include "password/password_gate.h"

#include <fcntl.h>
#include <string.h>

#include <QDir>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "sealed/journal_header.h"
#include "store/code_page.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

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

namespace password {
namespace {

// The header as the file holds it: its first bytes, fewer where it is shorter.
std::vector<unsigned char> readHeader(const std::string& path) {
    const int fd = store::openChecked(path, O_RDONLY, "open");
    if (fd < 0) throw store::StoreError(path, "open", ENOENT);
    std::vector<unsigned char> header(sealed::kHeaderSize);
    try {
        header.resize(store::readAt(fd, path, header.data(), header.size(), 0));
    } catch (...) {
        store::sysCalls().close(fd);
        throw;
    }
    store::closeFile(fd, path);
    return header;
}

// Overwrites the characters of a string that this gate holds alone.
void wipe(QString& text) {
    if (!text.isDetached()) {
        text.clear();
        return;
    }
    explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

QString headerFault(sealed::HeaderStatus status, const QString& file) {
    switch (status) {
        case sealed::HeaderStatus::NotSealed:
            return QStringLiteral(
                       "%1 is not an encrypted Wendle Journal 95 journal, so it cannot be opened. "
                       "Nothing was changed.")
                .arg(file);
        case sealed::HeaderStatus::UnknownVersion:
            return QStringLiteral(
                       "%1 was encrypted by a later version of Wendle Journal 95, which this one "
                       "cannot read. Nothing was changed.")
                .arg(file);
        case sealed::HeaderStatus::Truncated:
            return QStringLiteral(
                       "%1 is cut short: the file ends inside its header, so no password can "
                       "open it. Nothing was changed.")
                .arg(file);
        default:
            return QStringLiteral(
                       "%1 has a damaged header, so no password can open it. Nothing was "
                       "changed.")
                .arg(file);
    }
}

}  // namespace

std::optional<sealed::JournalKey> SealedGate(platform::Host& host, QWidget* parent, const std::string& folder,
                                             const RunAside& runAside) {
    const std::string path = store::pathIn(folder, store::kSealedName);
    const QString file = QDir::toNativeSeparators(QString::fromStdString(path));
    const std::vector<unsigned char> header = readHeader(path);
    QString answer = host.inputBox(parent, QStringLiteral("Enter password:"), QStringLiteral("PASSWORD GATE"),
                                   /*masked=*/true);
    if (answer.isEmpty()) {
        platform::inform(host, parent, QStringLiteral("Sorry, you must enter a password"));
        host.endProgram();
        return std::nullopt;
    }
    // The bytes as typed, without any change of case or form, as the journal was encrypted with them.
    QByteArray typed = answer.toUtf8();
    wipe(answer);
    sealed::OpenedHeader opened;
    try {
        runAside(
            [&] { opened = sealed::openWithPassword(header, std::string_view(typed.data(), typed.size())); });
    } catch (...) {
        explicit_bzero(typed.data(), static_cast<size_t>(typed.size()));
        throw;
    }
    explicit_bzero(typed.data(), static_cast<size_t>(typed.size()));
    if (opened.status == sealed::HeaderStatus::Opened) return std::move(opened.key);
    if (opened.status == sealed::HeaderStatus::WrongKey) {
        platform::inform(host, parent, QStringLiteral("Password INCORRECT!"));
        host.endProgram();
        return std::nullopt;
    }
    platform::critical(host, parent, headerFault(opened.status, file));
    host.endProgramAfterFailure();
    return std::nullopt;
}

}  // namespace password
