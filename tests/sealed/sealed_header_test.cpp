// The sealed journal's header on its own: what opens it, and how each way of failing is told apart.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "sealed/journal_header.h"
#include "sealed/recovery_key.h"

namespace {

using sealed::HeaderStatus;
using sealed::kHeaderSize;
using Bytes = std::vector<unsigned char>;

// The least cost Argon2id allows, so that no test waits on the machine's speed.
constexpr sealed::KdfCost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};

// Field offsets of the header's documented layout, for the tests that change a field on purpose.
constexpr size_t kIdAt = 20;
constexpr size_t kOpsAt = 40;
constexpr size_t kMemAt = 48;
constexpr size_t kSaltAt = 56;
constexpr size_t kPasswordWrapAt = 72;
constexpr size_t kRecoveryWrapAt = 144;
constexpr size_t kChecksumAt = 4064;

// A header changed on purpose, its checksum made to match again: only the seals can tell.
void restamp(Bytes& header) {
    crypto_generichash(header.data() + kChecksumAt, 32, header.data(), kChecksumAt, nullptr, 0);
}

class SealedHeader : public testing::Test {
protected:
    sealed::NewJournal journal = sealed::createHeader("correct horse", kCheap);

    HeaderStatus withPassword(const Bytes& header, std::string_view password = "correct horse") {
        return sealed::openWithPassword(header, password).status;
    }
    HeaderStatus withRecovery(const Bytes& header) {
        return sealed::openWithRecoveryKey(header, journal.recoveryKey).status;
    }
};

TEST_F(SealedHeader, PasswordAndRecoveryKeyBothGiveTheDataKey) {
    ASSERT_EQ(journal.header.size(), kHeaderSize);
    EXPECT_EQ(std::string(journal.header.begin(), journal.header.begin() + 8), "WENDLESJ");

    auto byPassword = sealed::openWithPassword(journal.header, "correct horse");
    ASSERT_EQ(byPassword.status, HeaderStatus::Opened);
    EXPECT_TRUE(byPassword.key->dataKey.sameAs(journal.key.dataKey));
    EXPECT_EQ(byPassword.key->id, journal.key.id);

    // The way the owner has it: as text, typed back in lower case and without the hyphens.
    std::string typed = sealed::recoveryKeyText(journal.recoveryKey);
    std::erase(typed, '-');
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto recoveryKey = sealed::parseRecoveryKey(typed);
    ASSERT_TRUE(recoveryKey);
    auto byRecovery = sealed::openWithRecoveryKey(journal.header, *recoveryKey);
    ASSERT_EQ(byRecovery.status, HeaderStatus::Opened);
    EXPECT_TRUE(byRecovery.key->dataKey.sameAs(journal.key.dataKey));
}

// A journal made before records were sealed in two parts keeps its version through every way of opening
// it and through Set Password, so that its records are read and written in the layout they were made in.
TEST_F(SealedHeader, AnEarlierVersionOpensAsItself) {
    EXPECT_EQ(journal.key.version, sealed::kSealedFormatVersion);
    EXPECT_EQ(journal.header[8], sealed::kSealedFormatVersion);
    const auto earlier = sealed::createHeader("correct horse", kCheap, 1);
    EXPECT_EQ(earlier.header[8], 1);
    const auto byPassword = sealed::openWithPassword(earlier.header, "correct horse");
    ASSERT_EQ(byPassword.status, HeaderStatus::Opened);
    EXPECT_EQ(byPassword.key->version, 1u);
    EXPECT_EQ(sealed::openWithRecoveryKey(earlier.header, earlier.recoveryKey).key->version, 1u);
    const Bytes rewrapped = sealed::rewrapPassword(earlier.header, earlier.key, "new", kCheap);
    EXPECT_EQ(sealed::openWithPassword(rewrapped, "new").key->version, 1u);
    EXPECT_THROW(sealed::createHeader("x", kCheap, 3), std::invalid_argument);
}

TEST_F(SealedHeader, TwoJournalsOfOnePasswordShareNothing) {
    const auto other = sealed::createHeader("correct horse", kCheap);
    EXPECT_NE(other.key.id, journal.key.id);
    EXPECT_FALSE(other.key.dataKey.sameAs(journal.key.dataKey));
    EXPECT_FALSE(other.recoveryKey.sameAs(journal.recoveryKey));
    EXPECT_NE(Bytes(other.header.begin() + kSaltAt, other.header.begin() + kSaltAt + 16),
              Bytes(journal.header.begin() + kSaltAt, journal.header.begin() + kSaltAt + 16));
}

TEST_F(SealedHeader, EachWayOfFailingIsToldApart) {
    Bytes laterVersion = journal.header;
    laterVersion[8] = 3;
    Bytes versionZero = journal.header;
    versionZero[8] = 0;
    const Bytes oldJournal(6057, ' ');  // what an entries.dat holds: no magic at all
    const Bytes empty;
    struct Case {
        const char* name;
        Bytes header;
        const char* password;
        HeaderStatus expected;
    } cases[] = {
        {"wrong password", journal.header, "correct horse!", HeaderStatus::WrongKey},
        {"password in another case", journal.header, "Correct horse", HeaderStatus::WrongKey},
        {"old journal", oldJournal, "correct horse", HeaderStatus::NotSealed},
        {"later version", laterVersion, "correct horse", HeaderStatus::UnknownVersion},
        {"version 0", versionZero, "correct horse", HeaderStatus::UnknownVersion},
        {"empty file", empty, "correct horse", HeaderStatus::Truncated},
        {"cut inside the magic", Bytes(journal.header.begin(), journal.header.begin() + 5), "correct horse",
         HeaderStatus::Truncated},
        {"cut after the id", Bytes(journal.header.begin(), journal.header.begin() + 36), "correct horse",
         HeaderStatus::Truncated},
        {"cut one byte short", Bytes(journal.header.begin(), journal.header.end() - 1), "correct horse",
         HeaderStatus::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = sealed::openWithPassword(c.header, c.password);
        EXPECT_EQ(result.status, c.expected);
        EXPECT_FALSE(result.key);
    }
    EXPECT_EQ(withRecovery(oldJournal), HeaderStatus::NotSealed);
    EXPECT_EQ(sealed::openWithRecoveryKey(journal.header, sealed::SecretKey::random()).status,
              HeaderStatus::WrongKey);
}

// Every byte counts: a damaged one is told as such by either key, before any derivation runs, and
// never taken for a wrong password.
TEST_F(SealedHeader, EveryByteChangedFailsToOpen) {
    for (size_t at = 0; at < kHeaderSize; ++at) {
        SCOPED_TRACE(at);
        Bytes damaged = journal.header;
        damaged[at] ^= 0x10;
        const HeaderStatus expected = at < 8    ? HeaderStatus::NotSealed
                                      : at < 12 ? HeaderStatus::UnknownVersion
                                                : HeaderStatus::Damaged;
        ASSERT_EQ(withPassword(damaged), expected);
        ASSERT_EQ(withRecovery(damaged), expected);
    }
}

// A field changed and the checksum made to agree is still refused: each wrap authenticates the fields
// it depends on.
TEST_F(SealedHeader, AChangeWithAMatchingChecksumStillFails) {
    struct Case {
        const char* name;
        size_t at;
        unsigned char flip;
        bool passwordFails;
        bool recoveryFails;
    } cases[] = {
        {"journal id", kIdAt + 3, 0x01, true, true},
        {"opslimit, 1 to 3", kOpsAt, 0x02, true, false},
        {"memlimit, 8 to 8.25 KiB", kMemAt + 1, 0x01, true, false},
        {"salt", kSaltAt + 15, 0x01, true, false},
        {"password wrap's nonce", kPasswordWrapAt, 0x01, true, false},
        {"password wrap", kPasswordWrapAt + 24 + 47, 0x01, true, false},
        {"recovery wrap's nonce", kRecoveryWrapAt + 23, 0x01, false, true},
        {"recovery wrap", kRecoveryWrapAt + 24, 0x01, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes changed = journal.header;
        changed[c.at] ^= c.flip;
        restamp(changed);
        EXPECT_EQ(withPassword(changed), c.passwordFails ? HeaderStatus::WrongKey : HeaderStatus::Opened);
        EXPECT_EQ(withRecovery(changed), c.recoveryFails ? HeaderStatus::WrongKey : HeaderStatus::Opened);
    }
}

TEST_F(SealedHeader, FieldsOutOfRangeAreDamagedEvenWithAMatchingChecksum) {
    struct Case {
        const char* name;
        size_t at;
        unsigned char value;
    } cases[] = {
        {"header size", 13, 0x20},
        {"record size", 16, 0x01},
        {"derivation other than Argon2id", 36, 1},
        {"no passes", kOpsAt, 0},
        {"too many passes", kOpsAt + 1, 1},
        {"memory below the least", kMemAt + 1, 0},
        {"memory beyond 4 GiB", kMemAt + 4, 1},
        {"reserved byte", 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes changed = journal.header;
        changed[c.at] = c.value;
        restamp(changed);
        EXPECT_EQ(withPassword(changed), HeaderStatus::Damaged);
        EXPECT_EQ(withRecovery(changed), HeaderStatus::Damaged);
    }
}

TEST_F(SealedHeader, SetPasswordWrapsTheSameKeyAgainAndLeavesTheRecoveryKey) {
    const Bytes rewrapped = sealed::rewrapPassword(journal.header, journal.key, "battery staple", kCheap);
    ASSERT_EQ(rewrapped.size(), kHeaderSize);

    EXPECT_EQ(withPassword(rewrapped, "correct horse"), HeaderStatus::WrongKey);
    auto byNew = sealed::openWithPassword(rewrapped, "battery staple");
    ASSERT_EQ(byNew.status, HeaderStatus::Opened);
    EXPECT_TRUE(byNew.key->dataKey.sameAs(journal.key.dataKey));
    EXPECT_EQ(byNew.key->id, journal.key.id);
    EXPECT_EQ(withRecovery(rewrapped), HeaderStatus::Opened);

    // Only the password's part and the checksum changed; the salt is new.
    EXPECT_TRUE(std::equal(rewrapped.begin(), rewrapped.begin() + 36, journal.header.begin()));
    EXPECT_TRUE(std::equal(rewrapped.begin() + kRecoveryWrapAt, rewrapped.begin() + kChecksumAt,
                           journal.header.begin() + kRecoveryWrapAt));
    EXPECT_NE(std::memcmp(rewrapped.data() + kSaltAt, journal.header.data() + kSaltAt, 16), 0);

    // A key from the recovery key sets a password too: the way back after a forgotten one.
    auto recovered = sealed::openWithRecoveryKey(rewrapped, journal.recoveryKey);
    const Bytes again = sealed::rewrapPassword(rewrapped, *recovered.key, "new start", kCheap);
    EXPECT_EQ(withPassword(again, "new start"), HeaderStatus::Opened);
}

TEST_F(SealedHeader, SetPasswordRefusesAnotherJournalsKeyAndADamagedHeader) {
    const auto other = sealed::createHeader("x", kCheap);
    EXPECT_THROW(sealed::rewrapPassword(journal.header, other.key, "y", kCheap), std::invalid_argument);
    Bytes damaged = journal.header;
    damaged[2000] ^= 1;
    EXPECT_THROW(sealed::rewrapPassword(damaged, journal.key, "y", kCheap), std::invalid_argument);
}

TEST(SealedHeaderCost, IsStoredAndCheckedWhenWritten) {
    const auto journal = sealed::createHeader("pw", {2, 16384});
    EXPECT_EQ(journal.header[kOpsAt], 2);
    EXPECT_EQ(journal.header[kMemAt + 1], 16384 >> 8);
    EXPECT_EQ(sealed::openWithPassword(journal.header, "pw").status, HeaderStatus::Opened);

    EXPECT_THROW(sealed::createHeader("pw", {0, 16384}), std::invalid_argument);
    EXPECT_THROW(sealed::createHeader("pw", {1, 1024}), std::invalid_argument);
    EXPECT_THROW(sealed::rewrapPassword(journal.header, journal.key, "pw", {1000, 16384}),
                 std::invalid_argument);
}

// The program's own cost must be one its headers accept. This runs one real derivation, whose time is
// not looked at.
TEST(SealedHeaderCost, TheDefaultOpens) {
    const auto journal = sealed::createHeader("pw");
    EXPECT_EQ(sealed::openWithPassword(journal.header, "pw").status, HeaderStatus::Opened);
}

TEST(RecoveryKey, IsThirteenGroupsOfFourThatReadBack) {
    const auto key = sealed::SecretKey::random();
    const std::string text = sealed::recoveryKeyText(key);
    ASSERT_EQ(text.size(), 13 * 4 + 12);
    for (size_t i = 0; i < text.size(); ++i) {
        if (i % 5 == 4) {
            EXPECT_EQ(text[i], '-');
        } else {
            EXPECT_NE(std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(text[i]), std::string::npos)
                << text;
        }
    }
    const auto back = sealed::parseRecoveryKey(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameAs(key));
}

TEST(RecoveryKey, ReadsAsAPersonTypesIt) {
    // 32 bytes of 0xFF: 51 symbols of Z, then the last bit and four zero bits, G.
    const std::string allOnes = std::string(51, 'Z') + "G";
    const auto ones = sealed::parseRecoveryKey(allOnes);
    ASSERT_TRUE(ones);
    EXPECT_EQ(sealed::recoveryKeyText(*ones).substr(60), "ZZZG");

    struct Case {
        const char* name;
        std::string text;
        bool reads;
    } cases[] = {
        {"all zeros", std::string(52, '0'), true},
        {"O and o for zero", std::string(50, 'O') + "o0", true},
        {"spaces and hyphens", "0000 0000-0000 " + std::string(40, '0'), true},
        {"one short", std::string(51, '0'), false},
        {"one over", std::string(53, '0'), false},
        {"a U", std::string(51, '0') + "U", false},
        {"a stray sign", std::string(51, '0') + "+", false},
        {"trailing bits not zero", std::string(51, '0') + "1", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sealed::parseRecoveryKey(c.text).has_value(), c.reads);
    }
    // I, i, L and l all read as 1.
    const auto ones1 = sealed::parseRecoveryKey("1" + std::string(51, '0'));
    const auto onesI = sealed::parseRecoveryKey("i" + std::string(51, '0'));
    const auto onesL = sealed::parseRecoveryKey("L" + std::string(51, '0'));
    ASSERT_TRUE(ones1 && onesI && onesL);
    EXPECT_TRUE(onesI->sameAs(*ones1));
    EXPECT_TRUE(onesL->sameAs(*ones1));
}

}  // namespace
