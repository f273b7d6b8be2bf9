// The password commands of the journal window. On the plain journal a new or removed password takes effect
// at the next start. On the encrypted journal the password is the key to the entries themselves: Set
// Password wraps the journal's key again at once, Disable Password decrypts the journal, and Encrypt
// Journal... makes a plain journal an encrypted one; the window goes on with the journal in its new form.
#include <string.h>

#include <QAction>
#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/text_box.h"
#include "journal/sealed_password.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/sealed_text.h"
#include "password/password_commands.h"
#include "platform/messages.h"
#include "sealed/sealed_record.h"
#include "store/code_page.h"

namespace journal_window {
namespace {

const QString kEntryTitle = QStringLiteral("Password Entry");
const QString kEncryptTitle = QStringLiteral("Encrypt Journal");

// The password as the encrypted journal takes it: the UTF-8 of what was typed, every character and blank
// as it is, so that the gate, which takes it the same way, opens the journal with the same text.
struct TypedPassword {
    QString text;
    QByteArray bytes;
    ~TypedPassword() {
        // The copies this command made; the dialog's own are gone with it.
        if (!text.isEmpty()) text.fill(QChar(0));
        if (!bytes.isEmpty()) explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    std::string_view view() const { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }
};

// Blanks alone count as no password, as the plain journal's Set Password has it.
bool blankOnly(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ')) return false;
    }
    return true;
}

// Asks for a new password twice, masked. Blanks alone count as no password; the second answer is asked
// only after a first one.
enum class NewPassword { Given, Empty, Differs };
NewPassword askNewPassword(platform::Host& host, QWidget* parent, const QString& prompt, const QString& title,
                           TypedPassword& password) {
    password.text = host.inputBox(parent, prompt, title, /*masked=*/true);
    if (blankOnly(password.text)) return NewPassword::Empty;
    // Asked twice: a slip of the finger here would lock the person out of every entry.
    QString again = host.inputBox(parent, QStringLiteral("Enter the same password again"), title, true);
    const bool same = again == password.text;
    if (!again.isEmpty()) again.fill(QChar(0));
    if (!same) return NewPassword::Differs;
    password.bytes = password.text.toUtf8();
    return NewPassword::Given;
}

// "2", "2 and 5", "2, 5 and 9"; past twenty numbers, the first twenty and how many more.
QString entryList(const std::vector<int32_t>& entries) {
    constexpr size_t kNamed = 20;
    QStringList numbers;
    for (size_t i = 0; i < entries.size() && i < kNamed; ++i) numbers << QString::number(entries[i]);
    if (entries.size() > kNamed) {
        return numbers.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(entries.size() - kNamed);
    }
    const QString last = numbers.takeLast();
    return numbers.isEmpty() ? last : numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString entriesNamed(const std::vector<int32_t>& entries) {
    return (entries.size() == 1 ? QStringLiteral("entry ") : QStringLiteral("entries ")) + entryList(entries);
}

// Entry by entry, what each character the plain journal cannot keep would become: a line an entry, for
// the first twenty entries, the first eight characters of each.
QString foldedLines(const std::vector<journal::FoldedEntry>& entries) {
    constexpr size_t kEntries = 20;
    constexpr size_t kCharacters = 8;
    const auto shown = [](const std::string& utf8) {
        if (utf8.empty()) return QStringLiteral("nothing");
        if (utf8 == "\n" || utf8 == "\r\n") return QStringLiteral("a line break");
        return QStringLiteral("\"%1\"").arg(QString::fromStdString(utf8));
    };
    QStringList lines;
    for (size_t e = 0; e < entries.size() && e < kEntries; ++e) {
        QStringList characters;
        const std::vector<journal::FoldedCharacter>& all = entries[e].characters;
        for (size_t c = 0; c < all.size() && c < kCharacters; ++c) {
            // A character that shows nothing of itself (a lone mark, a line separator) is named by its code.
            const QString character = QString::fromStdString(all[c].character);
            const bool invisible =
                all[c].foldedAs.empty() || all[c].foldedAs == "\n" || all[c].foldedAs == "\r\n";
            characters << (invisible ? QStringLiteral("U+%1")
                                           .arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0'))
                                           .toUpper()
                                     : QStringLiteral("\"%1\"").arg(character)) +
                              QStringLiteral(" as ") + shown(all[c].foldedAs);
        }
        if (all.size() > kCharacters) characters << QStringLiteral("%1 more").arg(all.size() - kCharacters);
        lines << QStringLiteral("Entry %1: %2")
                     .arg(entries[e].number)
                     .arg(characters.join(QStringLiteral(", ")));
    }
    if (entries.size() > kEntries)
        lines << QStringLiteral("and %1 more entries").arg(entries.size() - kEntries);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void Form1::Image1_Click() {
    if (journal_.holdsText()) {
        setSealedPassword(/*confirm=*/false);
        return;
    }
    password::SetPassword(host_, this, passwordState_, /*confirm=*/false);
}

void Form1::mnuPasswordSetPassword_Click() {
    if (journal_.holdsText()) {
        setSealedPassword(/*confirm=*/true);
        return;
    }
    password::SetPassword(host_, this, passwordState_, /*confirm=*/true);
}

void Form1::mnuPasswordDisablePassword_Click() {
    if (journal_.holdsText()) {
        disableSealedPassword();
        return;
    }
    password::DisablePassword(host_, this, platform::folderPath(host_));
}

void Form1::setSealedPassword(bool confirm) {
    TypedPassword password;
    switch (askNewPassword(host_, this, QStringLiteral("Enter new password"), kEntryTitle, password)) {
        case NewPassword::Given: break;
        case NewPassword::Empty:
            // An encrypted journal cannot be without a password: an empty answer changes nothing, unlike
            // on the plain journal, where it removes the password.
            platform::inform(host_, this,
                             QStringLiteral("Password not set! The journal keeps its password."));
            return;
        case NewPassword::Differs:
            platform::inform(
                host_, this,
                QStringLiteral("Password not set: the two passwords differ. The journal keeps its "
                               "password."));
            return;
    }
    try {
        // The key's derivation takes a moment.
        const BusyCommand busy(*this);
        journal::setSealedPassword(journal_, password.view());
    } catch (const std::invalid_argument&) {
        platform::inform(host_, this,
                         QStringLiteral("Password not set: the encrypted journal's header no longer reads as "
                                        "it did when the journal was opened. Nothing was changed."));
        return;
    }
    if (confirm) {
        platform::inform(
            host_, this,
            QStringLiteral("Password set. It will be asked for the next time Wendle Journal starts."));
    }
}

void Form1::disableSealedPassword() {
    if (!platform::ask(
            host_, this,
            QStringLiteral("Disable Password decrypts the journal: its entries will be stored unencrypted, "
                           "where anyone who can read its folder can read them, and no password will be "
                           "asked when Wendle Journal starts. Decrypt the journal now?"))) {
        return;
    }
    // What the window shows goes into the journal first, so that it is decrypted with the rest.
    StoreEntry();
    journal::DecryptOutcome outcome;
    {
        const BusyCommand busy(*this);
        outcome = journal::decryptOpenJournal(journal_, {});
    }
    if (outcome.result == journal::ConversionResult::Unkept) {
        const bool fold = platform::ask(
            host_, this,
            QStringLiteral("These entries hold characters that the unencrypted journal cannot keep (it keeps "
                           "the letters, digits and signs of Western European languages only); decrypted, "
                           "they would be stored so:\n\n%1\n\nDecrypt the journal all the same? No keeps "
                           "it encrypted.")
                .arg(foldedLines(outcome.folds)));
        if (!fold) return;
        const BusyCommand busy(*this);
        outcome = journal::decryptOpenJournal(journal_, {true});
    }
    switch (outcome.result) {
        case journal::ConversionResult::Done: break;
        case journal::ConversionResult::DamagedEntries:
            platform::inform(
                host_, this,
                QStringLiteral("The journal was not decrypted: %1 %2 damaged and cannot be read. "
                               "It stays encrypted, with its password.")
                    .arg(entriesNamed(outcome.entries),
                         outcome.entries.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
            return;
        default:
            platform::inform(
                host_, this,
                QStringLiteral("The journal was not decrypted: its encrypted file no longer reads "
                               "as it did when the journal was opened. It stays encrypted."));
            return;
    }
    goOnWithJournal();
    QString told = QStringLiteral("Password disabled. The journal is stored unencrypted now.");
    if (!outcome.entries.empty()) {
        told += QStringLiteral(" Characters it cannot keep were changed in %1.")
                    .arg(entriesNamed(outcome.entries));
    }
    platform::inform(host_, this, told);
}

void Form1::mnuPasswordEncryptJournal_Click() {
    if (journal_.holdsText()) {
        platform::inform(host_, this, QStringLiteral("The journal is encrypted already."));
        return;
    }
    TypedPassword password;
    switch (askNewPassword(host_, this, QStringLiteral("Enter a password for the encrypted journal"),
                           kEncryptTitle, password)) {
        case NewPassword::Given: break;
        case NewPassword::Empty:
            platform::inform(host_, this,
                             QStringLiteral("Journal not encrypted. An encrypted journal needs a password."));
            return;
        case NewPassword::Differs:
            platform::inform(host_, this, QStringLiteral("Journal not encrypted. The two passwords differ."));
            return;
    }
    // What the window shows goes into the journal first, so that it is sealed with the rest.
    StoreEntry();
    journal::EncryptOutcome outcome;
    {
        const BusyCommand busy(*this);
        outcome = journal::encryptOpenJournal(journal_, password.view());
    }
    if (outcome.result == journal::ConversionResult::WrongPassword) {
        platform::inform(host_, this,
                         QStringLiteral("Journal not encrypted. The journal has a password, and is encrypted "
                                        "only under that same password: type it at both prompts, and change "
                                        "it afterwards with Set Password. Nothing was changed."));
        return;
    }
    if (outcome.result != journal::ConversionResult::Done) {
        platform::inform(host_, this, QStringLiteral("Journal not encrypted. Nothing was changed."));
        return;
    }
    goOnWithJournal();

    QString key =
        QString::fromLatin1(outcome.recoveryKey.data(), static_cast<qsizetype>(outcome.recoveryKey.size()));
    explicit_bzero(outcome.recoveryKey.data(), outcome.recoveryKey.size());
    host_.showToCopy(this,
                     QStringLiteral("The journal is encrypted. This recovery key opens it if the password is "
                                    "ever forgotten, and nothing else can. It is shown only this once: write "
                                    "it on paper and keep the paper apart from the computer."),
                     key, QStringLiteral("Recovery Key"));
    key.fill(QChar(0));

    QString removed = QStringLiteral("The unencrypted journal was removed");
    if (outcome.backupsRemoved > 0) {
        removed +=
            outcome.backupsRemoved == 1
                ? QStringLiteral(", and with it its backup, which held its entries unencrypted too")
                : QStringLiteral(", and with it its %1 backups, which held its entries unencrypted too")
                      .arg(outcome.backupsRemoved);
    }
    if (outcome.sealedBackupsRemoved > 0)
        removed += QStringLiteral(", as were %1 encrypted backups from an earlier time")
                       .arg(outcome.sealedBackupsRemoved);
    if (outcome.wordListRemoved)
        removed += QStringLiteral("; the spelling's word list, which held its words unencrypted, went too");
    platform::inform(
        host_, this,
        removed + QStringLiteral(". A removed file's blocks may survive on a disk until they are written "
                                 "over, and be read by someone who has the disk in hand. A folder on an "
                                 "encrypted disk leaves nothing readable behind."));
}

void Form1::fitTextBoxToJournal() {
    if (journal_.holdsText()) {
        // Any character of any script is kept as it is typed: nothing is folded or refused, and the limit
        // is the record's 6000 characters.
        ui_.Text3->setInputFilter(lineBreaksForEntry);
        ui_.Text3->setCanKeep({});
        ui_.Text3->setLimit(static_cast<qsizetype>(sealed::kEntryTextCharacters), sealedLength);
    } else {
        // As the window is made: only characters of the code page, refused and told of where typed, and
        // the record's 6000 bytes.
        ui_.Text3->setInputFilter(textForEntry);
        ui_.Text3->setCanKeep(store::codePageHoldsCharacter);
        ui_.Text3->setLimit(store::EntryRecord::kEntryTextWidth, storedLength);
    }
}

void Form1::goOnWithJournal() {
    fitTextBoxToJournal();
    windowShows_.reset();
    CurrentEntry = std::min(CurrentEntry, journal_.entryCount());
    updatePasswordMenu();
    ShowEntry();
}

void Form1::updatePasswordMenu() {
    // The encrypted journal is encrypted already: the item says so by being unavailable.
    ui_.mnuPasswordEncryptJournal->setEnabled(!journal_.holdsText());
}

}  // namespace journal_window
