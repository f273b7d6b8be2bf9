// The sealed journal's records on their own: what goes in comes out, in any script, and a record that
// has been changed, or belongs elsewhere, never opens.
#include <gtest/gtest.h>
#include <sodium.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"

namespace {

using sealed::kSealedRecordSize;
using sealed::SealedEntry;
using Bytes = std::vector<unsigned char>;

constexpr sealed::KdfCost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

class SealedRecord : public testing::Test {
protected:
    sealed::NewJournal journal = sealed::createHeader("pw", kCheap);

    SealedEntry roundTrip(const SealedEntry& entry) {
        const Bytes bytes = sealed::sealRecord(journal.key, entry);
        EXPECT_EQ(bytes.size(), kSealedRecordSize);
        SealedEntry back;
        EXPECT_TRUE(sealed::openRecord(journal.key, bytes, back));
        return back;
    }
};

TEST_F(SealedRecord, EntriesComeBackAsTheyWent) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
    const SealedEntry cases[] = {
        {"", "", "", 0},
        {"Tuesday", "March 05, 1996", "A plain day.\r\nTwo lines.", 3},
        {"Вторник", "05 марта 1996", "Сегодня был хороший день.", 5},
        {"Τρίτη", "05 Μαρτίου 1996", "Σήμερα ήταν μια καλή μέρα.", 1},
        {"火曜日", "1996年3月5日", "今日は良い日でした。" + emoji + "👍🏽", 4},
        // Every field at its limit in characters of four bytes each: the largest record there is.
        {repeated(emoji, 20), repeated(emoji, 35), repeated(emoji, 6000), 2},
        // The rating is taken as given, as the old record takes it.
        {"Monday", "", "  spaces at both ends stay  ", -1},
        {"Monday", "", std::string("nul\0inside", 10), 32767},
    };
    for (const SealedEntry& entry : cases) {
        SCOPED_TRACE(entry.day + " " + std::to_string(entry.text.size()));
        EXPECT_EQ(roundTrip(entry), entry);
    }
}

TEST_F(SealedRecord, TextBeyondAFieldIsCutAtACharactersEnd) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    const SealedEntry back =
        roundTrip({repeated("é", 21), repeated("x", 36), repeated(emoji, 6001) + "tail", 1});
    EXPECT_EQ(back.day, repeated("é", 20));
    EXPECT_EQ(back.date, repeated("x", 35));
    EXPECT_EQ(back.text, repeated(emoji, 6000));
}

TEST_F(SealedRecord, TextThatIsNotUtf8IsRefused) {
    const std::string cases[] = {
        "caf\xE9",           // Windows-1252, not UTF-8
        "\x80",              // a continuation byte alone
        "\xC3",              // a sequence cut short
        "\xC0\xAF",          // an overlong slash
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF0\x9F\x98",      // an emoji missing its last byte
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_THROW(sealed::sealRecord(journal.key, {"Monday", "", text, 0}), std::invalid_argument);
        EXPECT_THROW(sealed::sealRecord(journal.key, {text, "", "", 0}), std::invalid_argument);
    }
}

TEST_F(SealedRecord, EverySealIsFresh) {
    const SealedEntry entry{"Friday", "May 01, 2026", "Same words.", 4};
    const Bytes first = sealed::sealRecord(journal.key, entry);
    const Bytes second = sealed::sealRecord(journal.key, entry);
    EXPECT_NE(first, second);
    EXPECT_NE(Bytes(first.begin(), first.begin() + 24), Bytes(second.begin(), second.begin() + 24));
    SealedEntry a;
    SealedEntry b;
    EXPECT_TRUE(sealed::openRecord(journal.key, first, a));
    EXPECT_TRUE(sealed::openRecord(journal.key, second, b));
    EXPECT_EQ(a, entry);
    EXPECT_EQ(b, entry);
}

// Three records back to back, as in the file: whichever byte of the middle one changes, that one is
// damaged and its neighbours open; the entry it was read into keeps what it held.
TEST_F(SealedRecord, AChangedByteDamagesOnlyItsRecord) {
    const SealedEntry entries[] = {
        {"Monday", "", "first", 1}, {"Tuesday", "", "second", 2}, {"Wednesday", "", "third", 3}};
    Bytes file;
    for (const SealedEntry& entry : entries) {
        const Bytes record = sealed::sealRecord(journal.key, entry);
        file.insert(file.end(), record.begin(), record.end());
    }
    auto record = [&](size_t n) {
        return std::span<const unsigned char>(file).subspan((n - 1) * kSealedRecordSize, kSealedRecordSize);
    };

    for (size_t at = 0; at < kSealedRecordSize; ++at) {
        file[kSealedRecordSize + at] ^= 0x04;
        SealedEntry seen{"kept", "", "", 9};
        ASSERT_FALSE(sealed::openRecord(journal.key, record(2), seen)) << "byte " << at;
        ASSERT_EQ(seen, (SealedEntry{"kept", "", "", 9}));
        file[kSealedRecordSize + at] ^= 0x04;
    }
    for (size_t n = 1; n <= 3; ++n) {
        SealedEntry seen;
        EXPECT_TRUE(sealed::openRecord(journal.key, record(n), seen));
        EXPECT_EQ(seen, entries[n - 1]);
    }
}

TEST_F(SealedRecord, WhatIsNoRecordOfThisJournalDoesNotOpen) {
    const Bytes record = sealed::sealRecord(journal.key, {"Monday", "", "mine", 1});
    const auto other = sealed::createHeader("pw", kCheap);
    // The same data key under another journal's id: the id is bound into every record.
    sealed::JournalKey sameKeyOtherId{other.key.id,
                                      std::move(*sealed::openWithPassword(journal.header, "pw").key).dataKey};

    struct Case {
        const char* name;
        const sealed::JournalKey& key;
        Bytes bytes;
    } cases[] = {
        {"another journal's key", other.key, record},
        {"the same key under another id", sameKeyOtherId, record},
        {"zeros, a hole in the file", journal.key, Bytes(kSealedRecordSize, 0)},
        {"cut short", journal.key, Bytes(record.begin(), record.end() - 1)},
        {"one byte over", journal.key,
         [&] {
             Bytes b = record;
             b.push_back(0);
             return b;
         }()},
        {"empty", journal.key, Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SealedEntry seen;
        EXPECT_FALSE(sealed::openRecord(c.key, c.bytes, seen));
    }
    // A record opens wherever it stands, as a deletion's block copy moves it: only the bytes count.
    SealedEntry seen;
    EXPECT_TRUE(sealed::openRecord(journal.key, record, seen));
}

}  // namespace
