#include "journal/conversion.h"

#include <fcntl.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "journal/sealed_password.h"
#include "journal/sealed_records.h"
#include "journal/start_up.h"
#include "password/password_file.h"
#include "sealed/recovery_key.h"
#include "sealed/sealed_record.h"
#include "sealed/utf8_text.h"
#include "store/code_page.h"
#include "store/descriptor.h"
#include "store/entry_base.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/journal_lock.h"
#include "store/pending_restore.h"
#include "store/record_blocks.h"
#include "store/record_shape.h"
#include "store/store_error.h"
#include "store/sys_calls.h"
#include "store/text_fold.h"

namespace journal {

namespace {

using store::pathIn;

// --- Text between the code page and UTF-8 ---

void appendUtf8(char32_t ch, std::string& out) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The characters of a UTF-8 text; a byte that starts no well-formed sequence is U+FFFD, which the code
// page does not hold.
std::u32string charactersOf(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size() || !sealed::utf8Characters(text.substr(i, length))) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) ch = ch << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += ch;
        i += length;
    }
    return out;
}

std::u16string utf16Of(std::string_view utf8) {
    std::u16string out;
    for (char32_t ch : charactersOf(utf8)) {
        if (ch < 0x10000) {
            out += static_cast<char16_t>(ch);
        } else {
            out += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// A field of the plain record as sealed text. Every byte of the code page is one character and comes back
// as the same byte (the five it leaves undefined as the C1 controls of their value). The blanks that fill
// the field on the right are left out, as the program never shows them; they are put back on the way home,
// and since the old field fills with blanks, that gives back the very bytes.
std::string sealedText(std::string_view field) {
    size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    std::string out;
    out.reserve(end);
    for (size_t i = 0; i < end; ++i)
        appendUtf8(store::decodeCodePageByte(static_cast<unsigned char>(field[i])), out);
    return out;
}

// The sealed text in the code page, or nothing where a character has no byte there.
std::optional<std::string> codePageText(std::string_view utf8) {
    std::string out;
    for (char32_t ch : charactersOf(utf8)) {
        if (!store::codePageHoldsCharacter(ch)) return std::nullopt;
        out += static_cast<char>(store::encodeCodePageChar(static_cast<char16_t>(ch)));
    }
    return out;
}

std::string utf8Of(std::u32string_view characters) {
    std::string out;
    for (char32_t ch : characters) appendUtf8(ch, out);
    return out;
}

std::string codePageBytesOf(std::u32string_view characters) {
    std::string out;
    for (char32_t ch : characters)
        out += static_cast<char>(store::encodeCodePageChar(static_cast<char16_t>(ch)));
    return out;
}

// The field's text in the code page, folded as the window's text box keeps a paste (store/text_fold.h);
// each character it could not keep as it is goes into `notes` once, with what it became. The two line
// breaks of Unicode that are no bytes of the code page are the record's own: the line separator a lone
// LF, the paragraph separator CR LF, as the window stores them.
std::string foldedText(std::string_view utf8, std::vector<FoldedCharacter>& notes) {
    std::string out;
    for (char32_t ch : store::composedText(charactersOf(utf8))) {
        if (store::codePageHoldsCharacter(ch)) {
            out += static_cast<char>(store::encodeCodePageChar(static_cast<char16_t>(ch)));
            continue;
        }
        std::string bytes;
        if (ch == U'\u2028') {
            bytes = "\n";
        } else if (ch == U'\u2029') {
            bytes = "\r\n";
        } else {
            std::u32string kept;
            store::appendFolded(ch, kept);
            bytes = codePageBytesOf(kept);
        }
        out += bytes;
        const std::string character = utf8Of(std::u32string(1, ch));
        if (std::none_of(notes.begin(), notes.end(),
                         [&](const FoldedCharacter& note) { return note.character == character; })) {
            std::u32string shown;
            for (unsigned char b : bytes) shown += store::decodeCodePageByte(b);
            notes.push_back({character, utf8Of(shown)});
        }
    }
    return out;
}

sealed::SealedEntry sealedEntryOf(const unsigned char* record) {
    sealed::SealedEntry entry;
    entry.day = sealedText(store::dayNameBytes(record));
    entry.date = sealedText(store::dateTextBytes(record));
    entry.text = sealedText(store::entryTextBytes(record));
    entry.rating = store::ratingOf(record);
    return entry;
}

// The plain record of a sealed entry; false where a field holds a character the code page lacks (the
// record then holds it folded, and `notes` each such character with what it became).
bool plainRecordOf(const sealed::SealedEntry& entry, unsigned char* record,
                   std::vector<FoldedCharacter>& notes) {
    bool kept = true;
    const auto put = [&](std::string_view utf8, size_t offset, size_t width) {
        std::optional<std::string> bytes = codePageText(utf8);
        if (!bytes) {
            kept = false;
            bytes = foldedText(utf8, notes);
        }
        store::putFixedText({reinterpret_cast<char*>(record) + offset, width}, *bytes);
    };
    put(entry.day, store::kDayNameOffset, store::EntryRecord::kDayNameWidth);
    put(entry.date, store::kDateTextOffset, store::EntryRecord::kDateTextWidth);
    put(entry.text, store::kEntryTextOffset, store::EntryRecord::kEntryTextWidth);
    store::putRating(record, entry.rating);
    return kept;
}

// --- Files of the folder ---

bool present(const std::string& folder, const char* name) { return store::isPresent(folder, name); }

void removeIfPresent(const std::string& folder, const char* name) {
    const std::string path = pathIn(folder, name);
    if (store::sysCalls().unlink(path.c_str()) != 0 && errno != ENOENT) store::failWithErrno(path, "delete");
}

// A folder with all it holds (the backups: a folder of folders of files), or a file or link by that name;
// nothing by that name is fine. Links are removed, never followed.
void removeTree(int folderFd, const std::string& folderPath, const std::string& name) {
    const std::string path = pathIn(folderPath, name);
    const int fd = store::openFolder(folderFd, name, O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return;
        if (errno != ENOTDIR && errno != ELOOP) store::failWithErrno(path, "delete");
        if (store::sysCalls().unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
            store::failWithErrno(path, "delete");
        return;
    }
    {
        const store::Descriptor held(fd);
        for (const std::string& inside : store::namesInFolder(held.fd(), path)) {
            if (store::sysCalls().unlinkat(held.fd(), inside.c_str(), 0) == 0) continue;
            const int error = errno;
            if (error == EISDIR || error == EPERM) {
                removeTree(held.fd(), path, inside);
            } else if (error != ENOENT) {
                throw store::StoreError(pathIn(path, inside), "delete", error);
            }
        }
    }
    if (store::sysCalls().unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        store::failWithErrno(path, "delete");
}

// The backups by kind: a backup folder that holds entries.sealed is one of a sealed journal, any other
// one of the plain journal. Nothing is followed.
struct BackupKinds {
    int plain = 0;
    int sealed = 0;
};

BackupKinds countBackups(int folderFd, const std::string& folder) {
    BackupKinds kinds;
    const int fd = store::openFolder(folderFd, store::kBackupsName, O_NOFOLLOW);
    if (fd < 0) return kinds;
    const store::Descriptor held(fd);
    for (const std::string& name : store::namesInFolder(held.fd(), pathIn(folder, store::kBackupsName))) {
        const int inside = store::sysCalls().openat(held.fd(), (name + "/" + kSealedName).c_str(),
                                                    O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
        if (inside >= 0) store::sysCalls().close(inside);
        ++(inside >= 0 ? kinds.sealed : kinds.plain);
    }
    return kinds;
}

// Everything of the plain journal, entries.dat last: while it stands beside entries.sealed, the next
// start knows that this removal was cut off, and does it again. The backups go with it, as they hold
// the entries in the clear.
void removePlainJournal(int folderFd, const std::string& folder) {
    for (const char* name : {store::kPasswordName, store::kPasswordScratchName, store::kDraftName,
                             store::kRedoName, store::kScratchName, store::kWordListName})
        removeIfPresent(folder, name);
    // The bases of every copy of the folder: hashes of the entries in the clear would let a guessed text
    // be confirmed.
    for (const std::string& name : store::namesInFolder(folderFd, folder))
        if (store::isBaseName(name)) removeIfPresent(folder, name.c_str());
    removeTree(folderFd, folder, store::kBackupsName);
    removeIfPresent(folder, store::kJournalName);
    store::syncFolder(folder);
}

// A new file of the conversion, written in full and flushed before anything relies on it; on a failure
// it is removed again (a failure of that too leaves it for the next start, which removes it), and the
// first error is the one thrown.
template <class Write>
void writeNewFile(const std::string& folder, const char* name, Write&& write) {
    const std::string path = pathIn(folder, name);
    removeIfPresent(folder, name);
    store::Descriptor file(store::openNewFile(path));
    try {
        write(file.fd(), path);
        store::syncFile(file.fd(), path);
        store::closeFile(file.release(), path);
    } catch (...) {
        file.close();
        store::sysCalls().unlink(path.c_str());
        throw;
    }
}

int32_t recordsTouched(int64_t length, int64_t recordLength, int64_t start = 0) {
    if (length <= start) return 0;
    return static_cast<int32_t>((length - start + recordLength - 1) / recordLength);
}

// Calls each(i) for every i below count, the range split among the cores; a part with no thread to be
// had runs here after the first. The first failure is thrown once every part has ended.
void inParts(size_t count, const std::function<void(size_t)>& each) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::min(cores, std::max<size_t>(1, count / 32));
    std::vector<std::exception_ptr> failures(parts);
    auto run = [&](size_t part) {
        try {
            for (size_t i = count * part / parts; i < count * (part + 1) / parts; ++i) each(i);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<size_t> unstarted;
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error&) {
            unstarted.push_back(part);
        }
    }
    run(0);
    for (size_t part : unstarted) run(part);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

int64_t sealedOffset(int32_t n) {
    return static_cast<int64_t>(sealed::kHeaderSize) + (int64_t{n} - 1) * int64_t{sealed::kSealedRecordSize};
}

struct Lock {
    store::JournalLock lock;
    bool take(const std::string& folder) {
        if (!lock.lockAfterBackup(folder)) return false;
        store::finishPendingRestore(lock.folderFd(), folder);
        return true;
    }
};

DecryptOutcome decryptUnderLock(int folderFd, const std::string& folder, const SealedKey* byKey,
                                const sealed::JournalKey* held, const FoldUnkept& fold);

}  // namespace

bool passwordFileTakes(const std::string& folder, std::string_view password) {
    password::PasswordState state;
    password::OpenPasswordFile(state, folder);
    state.PasswordCount = state.PasswordFileNo.count();
    // The gate's own rule: the typed text in the code page, a character it lacks as "?", in upper case.
    // Each copy of the password is wiped once it has been compared.
    std::u16string typed = utf16Of(password);
    std::string coded = store::encodeCodePage(typed);
    std::string upper = store::upperCaseBytes(coded);
    const bool takes = password::PasswordFileHolds(state, upper);
    explicit_bzero(typed.data(), typed.size() * sizeof(char16_t));
    explicit_bzero(coded.data(), coded.size());
    explicit_bzero(upper.data(), upper.size());
    state.PasswordFileNo.close();
    return takes;
}

void finishCutConversion(int folderFd, const std::string& folder) {
    // A new password cut off on its way into the header: before anything reads that header.
    finishHeaderRewrite(folder);
    bool changed = false;
    if (present(folder, kSealedPartialName)) {
        removeIfPresent(folder, kSealedPartialName);
        changed = true;
    }
    if (present(folder, kSealedName)) {
        for (const char* name : {kJournalPartialName, kPasswordPartialName}) {
            if (!present(folder, name)) continue;
            removeIfPresent(folder, name);
            changed = true;
        }
        if (present(folder, store::kJournalName)) {
            removePlainJournal(folderFd, folder);
            changed = true;
        }
    } else if (present(folder, kJournalPartialName)) {
        // The sealed journal is gone, so both partial files were whole and flushed before it went.
        if (present(folder, kPasswordPartialName))
            store::renameFile(pathIn(folder, kPasswordPartialName), pathIn(folder, store::kPasswordName));
        store::renameFile(pathIn(folder, kJournalPartialName), pathIn(folder, store::kJournalName));
        changed = true;
    } else if (present(folder, kPasswordPartialName)) {
        removeIfPresent(folder, kPasswordPartialName);
        changed = true;
    }
    if (changed) store::syncFolder(folder);
}

// What a cut leaves at each step:
//   before the rename    entries.dat as it was, and perhaps entries.sealed.partial, which the next
//                        start throws away;
//   after the rename     entries.sealed, whole and flushed, and what is left of the plain journal,
//                        entries.dat last, which the next start removes.
EncryptOutcome encryptJournal(const std::string& folder, std::string_view password, sealed::KdfCost cost) {
    Lock lock;
    if (!lock.take(folder)) {
        EncryptOutcome outcome;
        outcome.result = ConversionResult::JournalOpen;
        return outcome;
    }
    return encryptHeldJournal(lock.lock.folderFd(), folder, password, cost);
}

EncryptOutcome encryptHeldJournal(int folderFd, const std::string& folder, std::string_view password,
                                  sealed::KdfCost cost) {
    EncryptOutcome outcome;
    finishCutConversion(folderFd, folder);
    if (present(folder, kSealedName)) {
        outcome.result = ConversionResult::AlreadySealed;
        return outcome;
    }
    if (password.empty()) {
        outcome.result = ConversionResult::EmptyPassword;
        return outcome;
    }
    if (password::PasswordFilePresent(folder) && !passwordFileTakes(folder, password)) {
        outcome.result = ConversionResult::WrongPassword;
        return outcome;
    }
    // A cut deletion's copy becomes the journal, a cut write is finished and a draft stored, as the
    // program's start does, so that the sealed journal holds all that was typed.
    const StartReport started = startUp(folder, StartSteps::Everything);
    if (started.draft.outcome == store::RecoveredDraft::Outcome::Stored)
        outcome.draftStored = started.draft.number;
    if (!present(folder, store::kJournalName)) {
        outcome.result = ConversionResult::NothingToDo;
        return outcome;
    }

    const std::string journalPath = pathIn(folder, store::kJournalName);
    const store::Descriptor journal(store::openForReading(journalPath));
    const int64_t length = store::fileLength(journal.fd(), journalPath);
    outcome.entryCount = recordsTouched(length, store::kEntryRecordLength);
    outcome.tailBytesFilled =
        static_cast<int32_t>(int64_t{outcome.entryCount} * store::kEntryRecordLength - length);

    sealed::NewJournal made = sealed::createHeader(password, cost);
    writeNewFile(folder, kSealedPartialName, [&](int fd, const std::string& path) {
        store::writeAt(fd, path, made.header.data(), made.header.size(), 0);
        if (outcome.entryCount == 0) return;
        store::RecordBlockReader reader(journal.fd(), journalPath, 1, outcome.entryCount);
        store::EarlyWriteback writeback(fd);
        // Turning a record into UTF-8 and sealing it cost several times its read and its write, so a run
        // of records is copied out as it is read and then turned and sealed on every core while this
        // thread reads the next run; then the run is written with one call. The records come in order,
        // so a run is one stretch of the file. Every call on the files stays on this thread.
        constexpr size_t kRun = 512;
        constexpr auto kPlain = static_cast<size_t>(store::kEntryRecordLength);
        std::vector<unsigned char> plain[2];
        std::vector<unsigned char> bytes[2];
        size_t held[2] = {0, 0};
        for (auto& each : plain) each.resize(kRun * kPlain);
        int32_t first = 1;
        int reading = 0;
        // After the buffers, so that a sealing in flight ends before they go, on every way out.
        std::future<void> sealing;
        auto writeSealed = [&] {
            if (!sealing.valid()) return;
            sealing.get();
            const int done = reading ^ 1;
            const int64_t at = sealedOffset(first);
            store::writeAt(fd, path, bytes[done].data(), bytes[done].size(), at);
            writeback.wroteUpTo(at + static_cast<int64_t>(bytes[done].size()));
            first += static_cast<int32_t>(held[done]);
            held[done] = 0;
        };
        auto startSealing = [&] {
            const unsigned char* in = plain[reading].data();
            const size_t count = held[reading];
            bytes[reading].resize(count * sealed::kSealedRecordSize);
            unsigned char* out = bytes[reading].data();
            // Sealed when the write asks for it, where no thread is to be had.
            sealing = std::async(std::launch::async | std::launch::deferred, [&made, in, out, count] {
                inParts(count, [&](size_t i) {
                    sealed::sealRecordInto(made.key, sealedEntryOf(in + i * kPlain),
                                           out + i * sealed::kSealedRecordSize);
                });
            });
            reading ^= 1;
        };
        while (const unsigned char* record = reader.next()) {
            std::memcpy(plain[reading].data() + held[reading] * kPlain, record, kPlain);
            if (++held[reading] == kRun) {
                writeSealed();
                startSealing();
            }
        }
        writeSealed();
        if (held[reading] != 0) {
            startSealing();
            writeSealed();
        }
    });
    store::renameFile(pathIn(folder, kSealedPartialName), pathIn(folder, kSealedName));
    store::syncFolder(folder);

    const BackupKinds backups = countBackups(folderFd, folder);
    outcome.backupsRemoved = backups.plain;
    outcome.sealedBackupsRemoved = backups.sealed;
    outcome.wordListRemoved = present(folder, store::kWordListName);
    removePlainJournal(folderFd, folder);
    outcome.recoveryKey = sealed::recoveryKeyText(made.recoveryKey);
    outcome.key = std::move(made.key);
    return outcome;
}

// What a cut leaves at each step:
//   before entries.sealed is removed   the sealed journal, and perhaps entries.dat.partial and
//                                      password.dat.partial, which the next start throws away;
//   after                              the two partial files, whole and flushed, which the next start
//                                      puts in place (password.dat first).
DecryptOutcome decryptJournal(const std::string& folder, const SealedKey& key, const FoldUnkept& fold) {
    Lock lock;
    if (!lock.take(folder)) {
        DecryptOutcome outcome;
        outcome.result = ConversionResult::JournalOpen;
        return outcome;
    }
    return decryptUnderLock(lock.lock.folderFd(), folder, &key, nullptr, fold);
}

DecryptOutcome decryptHeldJournal(int folderFd, const std::string& folder, const sealed::JournalKey& key,
                                  const FoldUnkept& fold) {
    return decryptUnderLock(folderFd, folder, nullptr, &key, fold);
}

namespace {

// Opens the sealed journal with `byKey` (a password or the recovery key), or with the key `held` that
// the caller opened it with before.
DecryptOutcome decryptUnderLock(int folderFd, const std::string& folder, const SealedKey* byKey,
                                const sealed::JournalKey* held, const FoldUnkept& fold) {
    DecryptOutcome outcome;
    finishCutConversion(folderFd, folder);
    if (!present(folder, kSealedName)) {
        outcome.result = ConversionResult::NothingToDo;
        return outcome;
    }
    if (present(folder, store::kJournalName)) {
        outcome.result = ConversionResult::NotSealed;
        return outcome;
    }
    const std::string sealedPath = pathIn(folder, kSealedName);
    const store::Descriptor file(store::openForReading(sealedPath));
    std::vector<unsigned char> header(sealed::kHeaderSize);
    header.resize(store::readAt(file.fd(), sealedPath, header.data(), header.size(), 0));

    sealed::OpenedHeader opened;
    if (held != nullptr) {
        // The key opened this file's header when the journal was opened; the id tells that it still is
        // that journal.
        constexpr size_t kIdAt = 20;
        if (header.size() < kIdAt + held->id.size() ||
            !std::equal(held->id.begin(), held->id.end(), header.begin() + kIdAt)) {
            outcome.result = ConversionResult::NotSealed;
            return outcome;
        }
    } else if (byKey->byRecoveryKey) {
        const std::optional<sealed::SecretKey> recovery = sealed::parseRecoveryKey(byKey->recoveryKey);
        if (!recovery) {
            outcome.result = ConversionResult::WrongPassword;
            return outcome;
        }
        opened = sealed::openWithRecoveryKey(header, *recovery);
    } else {
        opened = sealed::openWithPassword(header, byKey->password);
    }
    switch (held != nullptr ? sealed::HeaderStatus::Opened : opened.status) {
        case sealed::HeaderStatus::Opened: break;
        case sealed::HeaderStatus::NotSealed: outcome.result = ConversionResult::NotSealed; return outcome;
        case sealed::HeaderStatus::WrongKey: outcome.result = ConversionResult::WrongPassword; return outcome;
        default: outcome.result = ConversionResult::DamagedHeader; return outcome;
    }
    const sealed::JournalKey& journalKey = held != nullptr ? *held : *opened.key;
    if (held == nullptr) {
        // A write cut off is finished and a draft left behind stored, as the program's start does, so
        // that the plain journal holds all that was typed. The window that holds the journal did both
        // when it opened it, and its draft is its own.
        store::replayRedo(folder, store::kSealedJournal);
        if (const auto draft = recoverSealedDraft(folder, journalKey)) outcome.draftStored = draft->first;
    }
    // Measured after the start's steps, which may have added the record a New Entry was writing.
    const int64_t length = store::fileLength(file.fd(), sealedPath);
    outcome.entryCount = recordsTouched(length, sealed::kSealedRecordSize, sealed::kHeaderSize);

    // Every entry is opened once to judge before anything is written, and again as it is written, so
    // that a refusal leaves no plain text on the disk.
    std::vector<unsigned char> sealedRecord(sealed::kSealedRecordSize);
    store::EntryBytes plain;
    std::vector<FoldedCharacter> notes;
    const auto eachEntry = [&](const std::function<void(int32_t, bool opens, bool kept)>& take) {
        for (int32_t n = 1; n <= outcome.entryCount; ++n) {
            sealedRecord.resize(sealed::kSealedRecordSize);
            sealedRecord.resize(store::readAt(file.fd(), sealedPath, sealedRecord.data(), sealedRecord.size(),
                                              sealedOffset(n)));
            sealed::SealedEntry entry;
            const bool opens = sealed::openRecord(journalKey, sealedRecord, entry);
            notes.clear();
            const bool kept = opens && plainRecordOf(entry, plain.data(), notes);
            take(n, opens, kept);
        }
    };
    std::vector<int32_t> damaged, unkept;
    eachEntry([&](int32_t n, bool opens, bool kept) {
        if (!opens) {
            damaged.push_back(n);
        } else if (!kept) {
            unkept.push_back(n);
            outcome.folds.push_back({n, notes});
        }
    });
    if (!damaged.empty()) {
        outcome.result = ConversionResult::DamagedEntries;
        outcome.entries = std::move(damaged);
        return outcome;
    }
    outcome.entries = std::move(unkept);
    if (!outcome.entries.empty() && !fold.fold) {
        outcome.result = ConversionResult::Unkept;
        return outcome;
    }

    writeNewFile(folder, kJournalPartialName, [&](int fd, const std::string& path) {
        store::EarlyWriteback writeback(fd);
        eachEntry([&](int32_t n, bool opens, bool) {
            // Another hand changed the sealed file since it was judged, though the lock holds it.
            if (!opens) throw store::StoreError(sealedPath, "read", EIO);
            const int64_t at = store::recordOffset(n);
            store::writeAt(fd, path, plain.data(), plain.size(), at);
            writeback.wroteUpTo(at + store::kEntryRecordLength);
        });
    });
    // The old file's rule: at most 20 characters of the code page, no blanks at either end (the gate
    // trims what the file holds, never what is typed).
    if (byKey != nullptr && !byKey->byRecoveryKey) {
        std::optional<std::string> bytes = codePageText(byKey->password);
        if (bytes && !bytes->empty() && bytes->size() <= password::PasswordRecord::kPasswordTextWidth &&
            store::trimSpaces(*bytes).size() == bytes->size()) {
            password::PasswordRecord record;
            store::putFixedText(record.PasswordText, *bytes);
            writeNewFile(folder, kPasswordPartialName, [&](int fd, const std::string& path) {
                store::writeAt(fd, path, record.PasswordText.data(), record.PasswordText.size(), 0);
            });
            explicit_bzero(record.PasswordText.data(), record.PasswordText.size());
            outcome.passwordWritten = true;
        }
        // The file's copy is the only one kept.
        if (bytes) explicit_bzero(bytes->data(), bytes->size());
    }
    store::syncFolder(folder);
    store::removeFile(sealedPath);
    store::syncFolder(folder);
    finishCutConversion(folderFd, folder);
    return outcome;
}

}  // namespace

}  // namespace journal
