#pragma once

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "journal/record_format.h"
#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"
#include "store/record_shape.h"

namespace sealed_testing {

// Argon2id at its least, so that opening a journal costs the tests nothing.
constexpr sealed::KdfCost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
constexpr char kPassword[] = "a long walk by the river";

constexpr size_t kHeader = static_cast<size_t>(store::kSealedJournal.shape.headerLength);
constexpr size_t kRecord = static_cast<size_t>(store::kSealedJournal.shape.recordLength);

// One sealed journal's header for the whole test program; a key opened from it as the gate opens one.
inline const std::vector<unsigned char>& header() {
    static const std::vector<unsigned char> made = sealed::createHeader(kPassword, kCheap).header;
    return made;
}

inline sealed::JournalKey key() { return std::move(*sealed::openWithPassword(header(), kPassword).key); }

inline std::string sealedRecord(const journal::TextEntry& entry) {
    const std::vector<unsigned char> bytes =
        sealed::sealRecord(key(), {entry.day, entry.date, entry.text, entry.rating});
    return {bytes.begin(), bytes.end()};
}

// The bytes of entries.sealed holding these entries.
inline std::string journalOf(const std::vector<journal::TextEntry>& entries) {
    std::string bytes(header().begin(), header().end());
    for (const journal::TextEntry& entry : entries) bytes += sealedRecord(entry);
    return bytes;
}

// Each record of a sealed journal's bytes opened, nothing where it does not open; nothing at all where the
// bytes after the header are not whole records.
inline std::optional<std::vector<std::optional<journal::TextEntry>>> openAll(const std::string& file) {
    if (file.size() < kHeader || (file.size() - kHeader) % kRecord != 0) return std::nullopt;
    std::vector<std::optional<journal::TextEntry>> entries;
    const sealed::JournalKey opened = key();
    for (size_t at = kHeader; at < file.size(); at += kRecord) {
        sealed::SealedEntry entry;
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + at);
        if (sealed::openRecord(opened, {bytes, kRecord}, entry)) {
            entries.push_back(journal::TextEntry{entry.day, entry.date, entry.text, entry.rating});
        } else {
            entries.emplace_back();
        }
    }
    return entries;
}

// The words of the entries that a file in the clear would show: those of five bytes or more, since a
// shorter run of bytes turns up by chance in a few hundred kilobytes of ciphertext. Each word once.
inline std::vector<std::string> wordsOf(const std::vector<journal::TextEntry>& entries) {
    std::vector<std::string> words;
    for (const journal::TextEntry& entry : entries) {
        for (const std::string* field : {&entry.day, &entry.date, &entry.text}) {
            size_t at = 0;
            while (at < field->size()) {
                size_t end = field->find(' ', at);
                if (end == std::string::npos) end = field->size();
                const std::string word = field->substr(at, end - at);
                if (word.size() >= 5 && std::find(words.begin(), words.end(), word) == words.end())
                    words.push_back(word);
                at = end + 1;
            }
        }
    }
    return words;
}

}  // namespace sealed_testing
