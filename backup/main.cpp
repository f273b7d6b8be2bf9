// wendle-journal-backup: the launcher's helper for the journal's backups. It makes the day's backup as the
// program starts, lists the backups and restores one; it opens no window.
//
//   wendle-journal-backup FOLDER daily DAY            the backup of DAY (YYYY-MM-DD), unless made
//   wendle-journal-backup FOLDER daily DAY beside     the same, the copy in a process of its own once
//                                                      the lock is held (the launcher's way)
//   wendle-journal-backup FOLDER list                 the backups, one a line
//   wendle-journal-backup FOLDER restore NAME TODAY   NAME in the journal's place
//   wendle-journal-backup FOLDER restore NAME TODAY even-if-zeros
//                                                      the same where its entries.dat is all zero bytes
//   wendle-journal-backup FOLDER encrypt FROM          seals the journal; FROM is "stdin" (the password
//                                                      on the first line) or "terminal" (asked, no echo)
//   wendle-journal-backup FOLDER decrypt FROM [recovery-key] [fold]
//                                                      opens it back into entries.dat, with the password
//                                                      or the recovery key; fold keeps text the code page
//                                                      lacks as "?"
//   wendle-journal-backup FOLDER finish-conversion     finishes a conversion cut off by a crash
//
// Exit status 0 when done, 1 when it failed or was refused (one line on standard error, or a few for a
// damaged backup), 2 for a wrong command line.
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backups.h"
#include "journal/conversion.h"
#include "journal/journal.h"
#include "store/journal_files.h"
#include "store/journal_lock.h"
#include "store/pending_restore.h"
#include "store/store_error.h"

namespace {

void say(const std::string& line) { std::fprintf(stderr, "wendle-journal: %s\n", line.c_str()); }

// Right before a long copy: the helper goes on in a child of its own, which holds the journal's lock and
// the backup's mark (the descriptors are shared), and the parent ends at once, so that the launcher
// starts the program while the copy runs. The child leaves the launcher's output (which the launcher
// reads to its end) for the launcher's own standard error, given as descriptor 3, and its session, so
// that a Ctrl+C meant for the program does not cut the copy off.
void goBeside() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return;  // no process to spare: the copy is made here, and the launcher waits
    if (child > 0) _exit(0);
    setsid();
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool told = fcntl(3, F_GETFD) >= 0;
    dup2(told ? 3 : quiet, STDERR_FILENO);
    dup2(quiet, STDOUT_FILENO);
    if (told) close(3);
    if (quiet > STDERR_FILENO) close(quiet);
}

int daily(const std::string& folder, const std::string& day, bool beside) {
    if (!backup::isDayName(day)) {
        say("no backup today, the journal starts without one: WENDLE_JOURNAL_TODAY is \"" + day +
            "\", not a date YYYY-MM-DD");
        return 1;
    }
    bool began = false;
    try {
        backup::makeDailyBackup(folder, day,
                                beside ? std::function<void()>([&] {
                                    goBeside();
                                    began = true;
                                })
                                       : std::function<void()>());
        return 0;
    } catch (const store::StoreError& error) {
        // Once the copy runs beside the program, the program has started and this is said on the
        // launcher's standard error alone.
        say(std::string(began ? "no backup today: " : "no backup today, the journal starts without one: ") +
            error.what());
        return 1;
    }
}

std::string entries(int32_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// An entry typed and not yet saved when the program last ended, kept in the draft and stored first.
void tellDraftStored(int32_t number) {
    if (number > 0)
        std::printf("Entry %d, typed and not yet saved when Wendle Journal last ended, was saved first.\n",
                    number);
}

// backups/ may hold backups of both kinds: the plain journal's, which hold the entries unencrypted, and
// those of the time the journal was encrypted before, which hold them under the password of that time.
void tellBackupsRemoved(const journal::EncryptOutcome& outcome) {
    if (outcome.backupsRemoved > 0)
        std::printf("Its %d backups held the entries unencrypted and were removed with the plain journal.\n",
                    outcome.backupsRemoved);
    if (outcome.sealedBackupsRemoved > 0)
        std::printf(
            "Its %d backups from when it was encrypted before held the entries encrypted, under the password "
            "of that time, and were removed too.\n",
            outcome.sealedBackupsRemoved);
    if (outcome.wordListRemoved)
        std::printf("The spelling's word list (words.txt) held its words unencrypted and was removed too.\n");
}

int list(const std::string& folder) {
    const std::vector<backup::BackupInfo> backups = backup::listBackups(folder);
    if (backups.empty()) {
        std::printf("No backups in %s/%s.\n", folder.c_str(), store::kBackupsName);
        return 0;
    }
    size_t width = 0;
    for (const backup::BackupInfo& b : backups) width = std::max(width, b.name.size());
    for (const backup::BackupInfo& b : backups) {
        std::string what;
        if (!b.problem.empty()) {
            what = "damaged: " + b.problem;
        } else {
            what = b.length == 0 ? "empty" : entries(b.entryCount);
            if (b.sealed) what += ", encrypted";
            if (b.hasPassword) what += ", with a password";
            if (b.name.size() > 10) what += ", the journal as it was before a restore";
        }
        std::printf("%-*s  %s\n", static_cast<int>(width), b.name.c_str(), what.c_str());
    }
    return 0;
}

int restore(const std::string& folder, const std::string& name, const std::string& today,
            backup::ZeroBytes zeroBytes) {
    if (!backup::isDayName(today)) {
        say("WENDLE_JOURNAL_TODAY is \"" + today + "\", not a date YYYY-MM-DD. Nothing was changed.");
        return 1;
    }
    try {
        const backup::RestoreOutcome outcome = backup::restoreBackup(folder, name, today, zeroBytes);
        switch (outcome.result) {
            case backup::RestoreResult::Restored:
                std::printf("Restored the backup %s: %s%s.\n", name.c_str(),
                            entries(outcome.entryCount).c_str(), outcome.sealed ? ", encrypted" : "");
                if (!outcome.keptAs.empty())
                    std::printf("The journal as it was is kept as the backup %s%s.\n", outcome.keptAs.c_str(),
                                outcome.wasSealed ? ", encrypted" : "");
                // A restore that changes the kind of the journal says so, and what that means.
                if (outcome.sealed && !outcome.wasSealed)
                    std::printf(
                        "The journal was a plain one and is encrypted now, as it was when this backup was "
                        "made: "
                        "it opens with the password it had then, or its recovery key. The plain journal's "
                        "backups still hold its entries unencrypted.\n");
                if (!outcome.sealed && outcome.wasSealed)
                    std::printf(
                        "The journal was encrypted and is a plain one now, as it was when this backup was "
                        "made: "
                        "anyone who can read its folder can read it. wendle-journal --encrypt encrypts it "
                        "again.\n");
                return 0;
            case backup::RestoreResult::JournalOpen:
                say("the journal in " + folder +
                    " is open in Wendle Journal; quit it (File, Exit) and restore again. Nothing was "
                    "changed.");
                return 1;
            case backup::RestoreResult::NoSuchBackup:
                say("there is no backup \"" + name + "\" in " + folder + "/" + store::kBackupsName +
                    "; wendle-journal --list-backups shows them. Nothing was changed.");
                return 1;
            case backup::RestoreResult::DamagedBackup:
                say("the backup " + name + " is damaged and was not restored. Nothing was changed.");
                for (const std::string& problem : outcome.problems) say("  " + problem);
                return 1;
            case backup::RestoreResult::OnlyZeroBytes:
                say("the backup " + name + " holds " + entries(outcome.entryCount) +
                    " of nothing but zero bytes, as a disk leaves a file whose writes never reached it; "
                    "restored, it would put blank entries in the place of your journal. Nothing was "
                    "changed. To restore it all the same: wendle-journal --restore " +
                    name + " --even-if-zeros");
                return 1;
        }
    } catch (const store::StoreError& error) {
        say("the backup " + name + " was not restored: " + error.what());
    }
    return 1;
}

// --- Encrypting and decrypting ---

// A secret read from the person: wiped when it goes, so that no copy of it lingers in the memory.
struct Secret {
    std::string text;
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { explicit_bzero(text.data(), text.size()); }
};

bool readLine(std::FILE* from, Secret& into) {
    into.text.reserve(256);  // so that a line of up to 256 bytes is never moved, leaving a copy behind
    for (int c; (c = std::fgetc(from)) != EOF;) {
        if (c == '\n') return true;
        into.text += static_cast<char>(c);
    }
    return !into.text.empty();
}

// The first line of standard input, or the answer on the terminal with its echo off.
bool readSecret(const std::string& from, const char* prompt, Secret& into) {
    if (from == "stdin") {
        if (!readLine(stdin, into)) return false;
        if (!into.text.empty() && into.text.back() == '\r') into.text.pop_back();
        return true;
    }
    std::FILE* tty = std::fopen("/dev/tty", "r+e");
    if (tty == nullptr) {
        say("no terminal to ask on; give it on standard input with --password-stdin");
        return false;
    }
    termios before{};
    const bool quiet = tcgetattr(fileno(tty), &before) == 0;
    if (quiet) {
        termios hidden = before;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &hidden);
    }
    std::fprintf(tty, "%s", prompt);
    std::fflush(tty);
    const bool read = readLine(tty, into);
    if (quiet) tcsetattr(fileno(tty), TCSAFLUSH, &before);
    std::fprintf(tty, "\n");
    std::fclose(tty);
    return read;
}

// The code point of one character in UTF-8.
char32_t codePointOf(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && k < utf8.size(); ++k)
        ch = ch << 6 | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    return ch;
}

std::string entryList(const std::vector<int32_t>& entries) {
    std::string list;
    for (size_t i = 0; i < entries.size() && i < 20; ++i)
        list += (i ? ", " : "") + std::to_string(entries[i]);
    if (entries.size() > 20) list += " and " + std::to_string(entries.size() - 20) + " more";
    return list;
}

// The password, the journal's key and its entries in the clear are in this process's memory from here
// to its end: no core dump may take them to the disk, nor a debugger of the same user read them.
bool keepOutOfCoreDumps() {
    try {
        journal::forbidCoreDumps();
        return true;
    } catch (const store::StoreError& error) {
        say(std::string(error.what()) + ". Nothing was changed.");
        return false;
    }
}

// "entry 2: "Ł" as "L", "Ж" as "?"": what the fold makes of each character of one entry, the first 12.
std::string foldedLine(const journal::FoldedEntry& entry) {
    const auto shown = [](const std::string& text) {
        if (text == "\n") return std::string("a line break");
        if (text == "\r\n") return std::string("a line break");
        if (text.empty()) return std::string("nothing");
        return "\"" + text + "\"";
    };
    std::string line = "entry " + std::to_string(entry.number) + ": ";
    const size_t most = 12;
    for (size_t i = 0; i < entry.characters.size() && i < most; ++i) {
        const journal::FoldedCharacter& c = entry.characters[i];
        // A character that shows nothing of itself (a lone mark, a line separator) is named by its code.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePointOf(c.character)));
        const bool invisible = c.foldedAs.empty() || c.foldedAs == "\n" || c.foldedAs == "\r\n";
        line += (i ? ", " : "") + (invisible ? std::string(code) : "\"" + c.character + "\"") + " as " +
                shown(c.foldedAs);
    }
    if (entry.characters.size() > most)
        line += " and " + std::to_string(entry.characters.size() - most) + " more";
    return line;
}

int encrypt(const std::string& folder, const std::string& from) {
    if (!keepOutOfCoreDumps()) return 1;
    Secret password;
    if (!readSecret(from, "Password for the encrypted journal: ", password)) {
        say("no password was given. Nothing was changed.");
        return 1;
    }
    if (from != "stdin") {
        Secret again;
        if (!readSecret(from, "The same password again: ", again) || again.text != password.text) {
            say("the two passwords differ. Nothing was changed.");
            return 1;
        }
    }
    try {
        journal::EncryptOutcome outcome = journal::encryptJournal(folder, password.text);
        switch (outcome.result) {
            case journal::ConversionResult::Done: break;
            case journal::ConversionResult::JournalOpen:
                say("the journal in " + folder +
                    " is open in Wendle Journal; quit it (File, Exit) and encrypt "
                    "again. Nothing was changed.");
                return 1;
            case journal::ConversionResult::AlreadySealed:
                say("the journal in " + folder + " is encrypted already. Nothing was changed.");
                return 1;
            case journal::ConversionResult::NothingToDo:
                say("there is no journal in " + folder + " to encrypt.");
                return 1;
            case journal::ConversionResult::EmptyPassword:
                say("an encrypted journal needs a password. Nothing was changed.");
                return 1;
            default:
                say("that is not the journal's password (the one its password gate asks for). Nothing was "
                    "changed.");
                return 1;
        }
        std::printf("Encrypted the journal: %s, in %s/%s.\n", entries(outcome.entryCount).c_str(),
                    folder.c_str(), journal::kSealedName);
        tellDraftStored(outcome.draftStored);
        if (outcome.tailBytesFilled > 0)
            std::printf("Its last entry was cut short; the %d bytes it lacked are kept as blanks.\n",
                        outcome.tailBytesFilled);
        tellBackupsRemoved(outcome);
        std::printf(
            "\nThe recovery key opens the journal where the password is forgotten. It is shown this once:\n\n"
            "    %s\n\n"
            "Write it on paper and keep the paper somewhere safe; never keep it in a file beside the "
            "journal.\n"
            "wendle-journal --decrypt --recovery-key takes it back.\n",
            outcome.recoveryKey.c_str());
        std::fflush(stdout);
        explicit_bzero(outcome.recoveryKey.data(), outcome.recoveryKey.size());
        return 0;
    } catch (const store::StoreError& error) {
        say(std::string("the journal was not encrypted: ") + error.what());
    }
    return 1;
}

int decrypt(const std::string& folder, const std::string& from, bool byRecoveryKey, bool fold) {
    if (!keepOutOfCoreDumps()) return 1;
    Secret secret;
    if (!readSecret(from, byRecoveryKey ? "Recovery key: " : "Password: ", secret)) {
        say("nothing was given to open the journal with. Nothing was changed.");
        return 1;
    }
    journal::SealedKey key;
    (byRecoveryKey ? key.recoveryKey : key.password) = secret.text;
    key.byRecoveryKey = byRecoveryKey;
    try {
        const journal::DecryptOutcome outcome = journal::decryptJournal(folder, key, {fold});
        // Stored into the encrypted journal before it was judged, so it stays there after a refusal too.
        if (outcome.result != journal::ConversionResult::Done) tellDraftStored(outcome.draftStored);
        switch (outcome.result) {
            case journal::ConversionResult::Done: break;
            case journal::ConversionResult::JournalOpen:
                say("the journal in " + folder +
                    " is open in Wendle Journal; quit it (File, Exit) and decrypt "
                    "again. Nothing was changed.");
                return 1;
            case journal::ConversionResult::NothingToDo:
                say("there is no encrypted journal in " + folder + " to decrypt.");
                return 1;
            case journal::ConversionResult::NotSealed:
                say(std::string("the journal in ") + folder + " is not encrypted, or " +
                    journal::kSealedName + " is not an encrypted journal. Nothing was changed.");
                return 1;
            case journal::ConversionResult::WrongPassword:
                say(byRecoveryKey ? "that is not the journal's recovery key. Nothing was changed."
                                  : "that is not the journal's password. Nothing was changed.");
                return 1;
            case journal::ConversionResult::DamagedHeader:
                say(std::string("the start of ") + journal::kSealedName +
                    " is damaged, or it was written by a later version. Nothing was changed.");
                return 1;
            case journal::ConversionResult::DamagedEntries:
                say("these entries are damaged and do not open: " + entryList(outcome.entries) +
                    ". Nothing was changed.");
                return 1;
            case journal::ConversionResult::Unkept:
                say("these entries hold characters that the plain journal cannot keep, and --fold would "
                    "write them so:");
                for (const journal::FoldedEntry& entry : outcome.folds) say("  " + foldedLine(entry));
                say("Nothing was changed. To decrypt all the same, each such character as shown: "
                    "wendle-journal --decrypt --fold");
                return 1;
            default: return 1;
        }
        std::printf("Decrypted the journal: %s, in %s/%s.\n", entries(outcome.entryCount).c_str(),
                    folder.c_str(), store::kJournalName);
        tellDraftStored(outcome.draftStored);
        if (!outcome.entries.empty()) {
            std::printf(
                "Characters the plain journal cannot keep were written as the window keeps a paste:\n");
            for (const journal::FoldedEntry& entry : outcome.folds)
                std::printf("  %s\n", foldedLine(entry).c_str());
        }
        if (!outcome.passwordWritten)
            std::printf(byRecoveryKey
                            ? "It has no password now; Password, Set Password gives it one.\n"
                            : "Its password does not fit the plain journal's (at most 20 characters of "
                              "Western European letters, no blanks at either end), so it has no "
                              "password now; Password, Set Password gives it one.\n");
        return 0;
    } catch (const store::StoreError& error) {
        say(std::string("the journal was not decrypted: ") + error.what());
    }
    return 1;
}

// Run by the launcher before the program starts on a folder where a conversion may have been cut off, so
// that the program never opens a plain journal that the encrypted one has already taken the place of.
int finishConversion(const std::string& folder) {
    try {
        store::JournalLock lock;
        if (!lock.lockAfterBackup(folder)) return 0;  // the program is running, and the launcher says so
        // A restore decided and cut off first, as every holder of the lock finishes one: it may have
        // left a journal of each kind side by side for a moment, which is no conversion cut off.
        store::finishPendingRestore(lock.folderFd(), folder);
        journal::finishCutConversion(lock.folderFd(), folder);
        return 0;
    } catch (const store::StoreError& error) {
        say(std::string("a conversion cut off could not be finished: ") + error.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 3 ? argv[2] : "";
    if (argc == 4 && command == "daily") return daily(argv[1], argv[3], false);
    if (argc == 5 && command == "daily" && std::string_view(argv[4]) == "beside")
        return daily(argv[1], argv[3], true);
    if (argc == 3 && command == "list") return list(argv[1]);
    if (argc == 5 && command == "restore")
        return restore(argv[1], argv[3], argv[4], backup::ZeroBytes::Refused);
    if (argc == 6 && command == "restore" && std::string_view(argv[5]) == "even-if-zeros")
        return restore(argv[1], argv[3], argv[4], backup::ZeroBytes::Allowed);
    if (argc == 3 && command == "finish-conversion") return finishConversion(argv[1]);
    if (argc == 4 && command == "encrypt") return encrypt(argv[1], argv[3]);
    if (argc >= 4 && argc <= 6 && command == "decrypt") {
        bool byRecoveryKey = false, fold = false, wrong = false;
        for (int i = 4; i < argc; ++i) {
            const std::string_view option = argv[i];
            bool& flag = option == "recovery-key" ? byRecoveryKey : fold;
            wrong |= (option != "recovery-key" && option != "fold") || flag;
            flag = true;
        }
        if (!wrong) return decrypt(argv[1], argv[3], byRecoveryKey, fold);
    }
    say("wendle-journal-backup is run by the launcher: wendle-journal --help tells how");
    return 2;
}
