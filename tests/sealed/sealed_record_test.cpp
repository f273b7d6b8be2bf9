// The sealed journal's records on their own: what goes in comes out, in any script, and a record that
// has been changed, or belongs elsewhere, never opens.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"
#include "sealed/utf8_text.h"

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

// Each test runs on a journal of the current version and on one of version 1, whose records are sealed
// whole, as an earlier program left them.
class SealedRecord : public testing::TestWithParam<uint32_t> {
protected:
    sealed::NewJournal journal = sealed::createHeader("pw", kCheap, GetParam());

    SealedEntry roundTrip(const SealedEntry& entry) {
        const Bytes bytes = sealed::sealRecord(journal.key, entry);
        EXPECT_EQ(bytes.size(), kSealedRecordSize);
        SealedEntry back;
        EXPECT_TRUE(sealed::openRecord(journal.key, bytes, back));
        return back;
    }
};

TEST_P(SealedRecord, EntriesComeBackAsTheyWent) {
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

TEST_P(SealedRecord, TextBeyondAFieldIsCutAtACharactersEnd) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    const SealedEntry back =
        roundTrip({repeated("é", 21), repeated("x", 36), repeated(emoji, 6001) + "tail", 1});
    EXPECT_EQ(back.day, repeated("é", 20));
    EXPECT_EQ(back.date, repeated("x", 35));
    EXPECT_EQ(back.text, repeated(emoji, 6000));
}

TEST_P(SealedRecord, TextThatIsNotUtf8IsRefused) {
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

TEST_P(SealedRecord, EverySealIsFresh) {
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
TEST_P(SealedRecord, AChangedByteDamagesOnlyItsRecord) {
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

    // In two parts, the second part (the text "second" and its tag) ends at byte 312; after it comes
    // fill, which holds nothing: a change there changes nothing that is read, and the record opens as
    // it was. Sealed whole, every byte counts.
    const size_t sealedEnd = GetParam() == 1 ? kSealedRecordSize : 290 + 6 + 16;
    for (size_t at = 0; at < kSealedRecordSize; ++at) {
        file[kSealedRecordSize + at] ^= 0x04;
        SealedEntry seen{"kept", "", "", 9};
        if (at < sealedEnd) {
            ASSERT_FALSE(sealed::openRecord(journal.key, record(2), seen)) << "byte " << at;
            ASSERT_EQ(seen, (SealedEntry{"kept", "", "", 9}));
        } else {
            ASSERT_TRUE(sealed::openRecord(journal.key, record(2), seen)) << "byte " << at;
            ASSERT_EQ(seen, entries[1]);
        }
        file[kSealedRecordSize + at] ^= 0x04;
    }
    for (size_t n = 1; n <= 3; ++n) {
        SealedEntry seen;
        EXPECT_TRUE(sealed::openRecord(journal.key, record(n), seen));
        EXPECT_EQ(seen, entries[n - 1]);
    }
}

TEST_P(SealedRecord, WhatIsNoRecordOfThisJournalDoesNotOpen) {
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
    // A record of the other version under the same key and id: the version is bound into every record.
    sealed::JournalKey otherVersion{journal.key.id,
                                    std::move(*sealed::openWithPassword(journal.header, "pw").key).dataKey,
                                    GetParam() == 1 ? 2u : 1u};
    SealedEntry seen;
    EXPECT_FALSE(sealed::openRecord(otherVersion, record, seen));
    // A record opens wherever it stands, as a deletion's block copy moves it: only the bytes count.
    EXPECT_TRUE(sealed::openRecord(journal.key, record, seen));
}

// The text of one record beside the first part of another never opens, even where both are of the same
// length: the text's seal is bound to its own first part.
TEST_P(SealedRecord, PartsOfTwoRecordsDoNotPair) {
    if (GetParam() == 1) GTEST_SKIP() << "sealed whole, a record has no parts";
    const Bytes first = sealed::sealRecord(journal.key, {"Monday", "", "secret", 1});
    const Bytes second = sealed::sealRecord(journal.key, {"Monday", "", "public", 1});
    Bytes spliced = first;
    std::copy(second.begin() + 266, second.end(), spliced.begin() + 266);
    SealedEntry seen;
    EXPECT_FALSE(sealed::openRecord(journal.key, spliced, seen));
}

// Nothing of a record tells its text's length: the same entry sealed twice shares no byte in any place
// to speak of, and a record of one word differs from the fill of a full one nowhere it could be seen.
TEST_P(SealedRecord, TheFillIsFreshAtEveryWrite) {
    if (GetParam() == 1) GTEST_SKIP() << "sealed whole, a record has no fill";
    const SealedEntry entry{"Monday", "", "word", 1};
    const Bytes a = sealed::sealRecord(journal.key, entry);
    const Bytes b = sealed::sealRecord(journal.key, entry);
    size_t same = 0;
    for (size_t at = 0; at < kSealedRecordSize; ++at) same += a[at] == b[at];
    // About one byte in 256 agrees by chance; a fill left zero or repeated would agree everywhere.
    EXPECT_LT(same, 300u);
}

// Many records sealed at once, on several threads, each opens as its own entry with fresh nonces; a
// text that is not UTF-8 anywhere among them is refused.
TEST_P(SealedRecord, ManyAtOnceAreSealedAsOneAtATime) {
    std::vector<SealedEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back({"Day " + std::to_string(i), "", repeated("é", static_cast<size_t>(i % 50)),
                           static_cast<int16_t>(i % 6)});
    Bytes out(entries.size() * kSealedRecordSize);
    sealed::sealRecords(journal.key, entries, out.data());
    for (size_t i = 0; i < entries.size(); ++i) {
        SealedEntry seen;
        ASSERT_TRUE(sealed::openRecord(
            journal.key,
            std::span<const unsigned char>(out).subspan(i * kSealedRecordSize, kSealedRecordSize), seen))
            << i;
        ASSERT_EQ(seen, entries[i]);
    }
    EXPECT_NE(Bytes(out.begin(), out.begin() + 24),
              Bytes(out.begin() + kSealedRecordSize, out.begin() + kSealedRecordSize + 24));
    entries[700].text = "caf\xE9";
    EXPECT_THROW(sealed::sealRecords(journal.key, entries, out.data()), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Versions, SealedRecord, testing::Values(sealed::kSealedFormatVersion, 1u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Version" + std::to_string(info.param);
                         });

}  // namespace

namespace {

// Characters are counted eight ASCII bytes at a time where they can be: a sequence that breaks a run, or
// a bad byte just after one, is still seen.
TEST(Utf8Text, CountsCharactersAndRefusesWhatIsNotUtf8AroundAsciiRuns) {
    const struct {
        std::string text;
        std::optional<size_t> characters;
    } cases[] = {
        {"", 0},
        {"abcdefgh", 8},
        {"abcdefghi", 9},
        {"abcdefgh\xC3\xA9"
         "abcdefgh",
         17},
        {"\xF0\x9F\x98\x80"
         "abcdefghijklmnop",
         17},
        {"abcdefghijklmnop\x80", std::nullopt},
        {"abcdefgh\xC3", std::nullopt},
        {"abcdefg\xED\xA0\x80"
         "abcdefgh",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(sealed::utf8Characters(c.text), c.characters);
    }
}

}  // namespace
