#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sealed/journal_header.h"
#include "sealed/secret_key.h"
#include "store/journal_files.h"

namespace journal {

// Turning the plain journal (entries.dat and its side files) into a sealed one (entries.sealed) and back.
// Both ways hold the folder's lock and write the new journal beside the old one under a name of its own,
// flush it, and only then put it in place and take the old one away, so that a kill or a power cut at any
// moment leaves the one journal or the other, whole; the next start (finishCutConversion) then finishes
// or throws away what was cut off. The window converts the journal it holds open through
// journal/sealed_password.h, under its own lock.
//
// The names of the conversion's files are in store/journal_files.h, with every other name of the folder.
using store::kJournalPartialName;
using store::kPasswordPartialName;
using store::kSealedName;
using store::kSealedPartialName;

// How a sealed entry goes back into the plain record: the text of every field becomes Windows-1252
// again, byte for byte what it was before sealing wherever the entry was sealed from a plain record.
// A character the code page has no byte for is unkept; Fold writes the field's text folded the way the
// window's text box keeps a paste (store/text_fold.h: ł as l, ﬁ as fi, what has no likeness as "?").
struct FoldUnkept {
    bool fold = false;
};

enum class ConversionResult {
    Done,
    JournalOpen,     // another program holds the folder's lock
    NothingToDo,     // encrypt: no entries.dat; decrypt: no entries.sealed
    AlreadySealed,   // encrypt: entries.sealed stands already
    NotSealed,       // decrypt: entries.dat stands beside it, or the file is no sealed journal
    EmptyPassword,   // encrypt: a sealed journal needs a password
    WrongPassword,   // the password (or recovery key) is not the journal's
    DamagedHeader,   // decrypt: the sealed file's header is damaged, cut short or of a later version
    DamagedEntries,  // decrypt: entries that do not open; `entries` names them
    Unkept,          // decrypt: entries whose text the code page cannot hold; `entries` names them
};

struct EncryptOutcome {
    ConversionResult result = ConversionResult::Done;
    int32_t entryCount = 0;
    // The recovery key, to be shown once and then wiped (sodium_memzero).
    std::string recoveryKey;
    // The backups removed with the plain journal: those of the plain journal, which hold its entries in
    // the clear, and those of a sealed journal it was before (backups/ keeps both kinds), which hold
    // them sealed under the password of that time.
    int backupsRemoved = 0;
    int sealedBackupsRemoved = 0;
    // The spelling's personal word list (words.txt) held words of the diary in the clear: it went too.
    // An encrypted journal keeps the words added for the session only.
    bool wordListRemoved = false;
    // Where entries.dat ended inside its last record, the bytes that record lacked: it is sealed as the
    // program reads it, the missing bytes those of the empty entry.
    int32_t tailBytesFilled = 0;
    // An entry typed and kept only in the draft was stored into the journal first, as the program's
    // start stores it, so that it is sealed with the rest: its number, or 0.
    int32_t draftStored = 0;
    // Done: the sealed journal's key, for a program that goes on with the journal it sealed.
    std::optional<sealed::JournalKey> key;
};

// A character the plain journal cannot keep, and what the fold makes of it (both UTF-8).
struct FoldedCharacter {
    std::string character;
    std::string foldedAs;
    bool operator==(const FoldedCharacter&) const = default;
};
struct FoldedEntry {
    int32_t number = 0;
    std::vector<FoldedCharacter> characters;  // each once, in the order they stand
    bool operator==(const FoldedEntry&) const = default;
};

struct DecryptOutcome {
    ConversionResult result = ConversionResult::Done;
    int32_t entryCount = 0;
    // DamagedEntries and Unkept: the entries by number; Done with folding: those folded.
    std::vector<int32_t> entries;
    // Unkept, and Done with folding: entry by entry, each character the code page lacks and what the
    // fold makes (or made) of it.
    std::vector<FoldedEntry> folds;
    // Whether password.dat was written. Not where the recovery key opened the journal (the password is
    // not known) or where the password does not fit the old file: more than 20 characters, or one the
    // code page has no byte for. The journal then starts without a password.
    bool passwordWritten = false;
    // An entry typed and kept only in the sealed journal's draft was stored into it first, as the
    // program's start stores it: its number, or 0.
    int32_t draftStored = 0;
};

// The password's check for a journal that has password.dat: whether the old gate takes `password`
// (UTF-8, as typed).
bool passwordFileTakes(const std::string& folder, std::string_view password);

// Under the folder's lock, after a restore that was cut off and the start's steps (a cut write finished,
// a draft stored), seals entries.dat into entries.sealed under `password`, then removes entries.dat,
// password.dat, the scratch, redo and draft files and the backups. A journal that has password.dat is
// sealed only with a password that file takes, so that nobody seals someone else's journal under a
// password of their own. Throws store::StoreError where a call fails; what it wrote is removed again
// and the plain journal stays.
EncryptOutcome encryptJournal(const std::string& folder, std::string_view password,
                              sealed::KdfCost cost = sealed::kDefaultCost);

// The same under the lock the caller holds already (the window's, with its folder's descriptor), after
// the steps of the start that the lock's holder ran. A journal cut off in a conversion is finished first.
EncryptOutcome encryptHeldJournal(int folderFd, const std::string& folder, std::string_view password,
                                  sealed::KdfCost cost = sealed::kDefaultCost);

// What opens the sealed journal: the password, or the recovery key as its owner types it back.
struct SealedKey {
    std::string_view password;
    std::string_view recoveryKey;
    bool byRecoveryKey = false;
};

// Under the folder's lock, opens entries.sealed and, once the key opens it, runs the sealed start's steps
// (a write cut off finished from entries.sealed-redo, a draft left in entries.sealed-draft stored); then
// writes entries.dat (and password.dat, see DecryptOutcome) from it and removes entries.sealed. Refuses,
// changing nothing, a wrong key or a damaged header; refuses, changing nothing but those steps, a
// damaged entry and, unless `fold.fold`, an entry the code page cannot hold.
DecryptOutcome decryptJournal(const std::string& folder, const SealedKey& key, const FoldUnkept& fold);
// The same under the lock the caller holds, with the key the journal was opened with: no password.dat is
// written, so the plain journal has no password. A header of another journal than `key` is NotSealed.
DecryptOutcome decryptHeldJournal(int folderFd, const std::string& folder, const sealed::JournalKey& key,
                                  const FoldUnkept& fold);

// Finishes a conversion that a kill or a power cut stopped, under the folder's lock, which the caller
// holds, before anything else of the start: entries.sealed beside entries.dat means the sealed journal
// was in place and the plain one not yet removed; entries.dat.partial without entries.sealed means a
// decryption had removed the sealed journal and not yet put the plain one in place. Partial files of a
// conversion that had not come so far are removed.
void finishCutConversion(int folderFd, const std::string& folder);

}  // namespace journal
