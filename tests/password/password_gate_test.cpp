#include "password/password_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "password/password_file.h"
#include "store/code_page.h"
#include "store/fixed_text.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// One 20-byte record as the file holds it.
std::string rec(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

// The reads of the gate that brought bytes, each as the number of the record it began at, and the
// largest read asked for, seen at the system call so that no layer above can hide a read.
std::vector<int32_t> gReadsFrom;
size_t gLargestRead = 0;
ssize_t recordingPread(int fd, void* buffer, size_t count, off_t offset) {
    gLargestRead = std::max(gLargestRead, count);
    const ssize_t got = store::realSysCalls().pread(fd, buffer, count, offset);
    if (got > 0) gReadsFrom.push_back(static_cast<int32_t>(offset / 20 + 1));
    return got;
}

void startRecordingReads() {
    gReadsFrom.clear();
    gLargestRead = 0;
    store::sysCalls().pread = recordingPread;
}

const QString kIncorrect = QStringLiteral("Password INCORRECT!");
const QString kMustEnter = QStringLiteral("Sorry, you must enter a password");

struct GateCase {
    const char* name;
    std::optional<std::string> file;  // the bytes of the password file; none: no file
    QString answer;                   // typed at the prompt ("" is Cancel)
    bool passes;
    QString message;  // shown before the end; empty: none
    int32_t count = 0;
    std::vector<int32_t> read = {};  // the record each read of the file began at
    bool asked = true;               // whether the prompt comes
    const char* fileName = "password.dat";
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

class PasswordGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(PasswordGateTest, LetsThroughExactlyTheStoredPasswords) {
    const GateCase& c = GetParam();
    TempFolder folder;
    if (c.file) writeBytes(folder.file(c.fileName), *c.file);
    ScriptedHost host(QString::fromStdString(folder.path()));
    if (c.asked) host.expectInput(QStringLiteral("Enter password:"), c.answer);
    if (!c.message.isEmpty()) host.expectMessage(c.message);

    password::PasswordState state;
    state.record.PasswordText.fill('w');  // the window's buffer, which only the password commands touch
    const password::PasswordRecord windowBuffer = state.record;
    ScopedSysCalls restore;
    startRecordingReads();

    EXPECT_EQ(password::PasswordGate(host, nullptr, state), c.passes);

    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(host.ended(), !c.passes);
    EXPECT_EQ(gReadsFrom, c.read);
    if (c.asked) {
        EXPECT_EQ(state.PasswordCount, c.count);
    }
    EXPECT_FALSE(state.PasswordFileNo.isOpen());
    EXPECT_EQ(state.record, windowBuffer);
    if (c.file) {
        EXPECT_EQ(readBytes(folder.file(c.fileName)), *c.file);  // the gate never writes
    }
    for (const ShownDialog& d : host.dialogs()) {
        SCOPED_TRACE(d.text.toStdString());
        if (d.kind == ShownDialog::Kind::Input) {
            EXPECT_EQ(d.title, QStringLiteral("PASSWORD GATE"));
            EXPECT_TRUE(d.masked);
        } else {
            EXPECT_EQ(d.title, platform::kApplicationTitle);
            EXPECT_EQ(d.icon, platform::MessageIcon::None);
            EXPECT_EQ(d.buttons, platform::MessageButtons::Ok);
        }
    }
}

// clang-format off
const GateCase kGateCases[] = {
    // name                                    password.dat                                 typed      passes  message  count  reads from    asked
    {"NoFileAsksNothing",                     std::nullopt,                                "",        true,   "",         0, {},           false},
    {"NameInOtherLetterCaseIsNoFile",         rec("secret"),                               "",        true,   "",         0, {},           false, "Password.dat"},
    {"MixedCaseTypedInLowerCase",             rec("SeCrEt"),                               "secret",  true,   "",         1, {1}},
    {"MixedCaseTypedInUpperCase",             rec("SeCrEt"),                               "SECRET",  true,   "",         1, {1}},
    {"LeadingBlankTyped",                     rec("SeCrEt"),                               " secret", false,  kIncorrect, 1, {1}},
    {"TrailingBlankTyped",                    rec("SeCrEt"),                               "secret ", false,  kIncorrect, 1, {1}},
    {"StoredBlanksAreTrimmed",                rec("  secret"),                             "secret",  true,   "",         1, {1}},
    {"CancelEndsBeforeAnyRead",               rec("secret"),                               "",        false,  kMustEnter, 1, {}},
    {"EmptyFileAcceptsNothing",               "",                                          "secret",  false,  kIncorrect, 0, {}},
    {"TenBytesHoldNoRecord",                  "secret    ",                                "secret",  false,  kIncorrect, 0, {}},
    {"ElevenBytesAreOneRecordFilledWithSpaces", "secretsauce",                             "SecretSauce", true, "",       1, {1}},
    {"TwentyNineBytesLeaveTheirTailUnread",   rec("alpha") + "betagamma",                  "betagamma",  false, kIncorrect, 1, {1}},
    {"ThirtyBytesHoldAHalfSecondRecord",      rec("alpha") + "betagamma!",                 "betagamma!", true,  "",         2, {1}},
    {"FiftyBytesCountTwo",                    rec("alpha") + rec("beta") + "gamma     ",   "gamma",   false,  kIncorrect, 2, {1}},
    {"SeventyBytesCountFour",                 rec("alpha") + rec("beta") + rec("gamma") + "delta     ", "delta", true, "", 4, {1}},
    {"AnyRecordPasses", rec("alpha") + rec("beta") + rec("gamma") + rec("delta"), "BETA", true, "", 4, {1}},
    {"BlankRecordsNeverMatch",                rec("") + rec(""),                           " ",       false,  kIncorrect, 2, {1}},
    {"SharpSStaysOneLetter",                  rec("stra\xDF" "e"),                         QString::fromUtf8("STRAßE"), true, "", 1, {1}},
    {"SharpSIsNotDoubleS",                    rec("stra\xDF" "e"),                         "STRASSE", false,  kIncorrect, 1, {1}},
    {"AccentedLettersFold",                   rec("\xE9t\xE9"),                            QString::fromUtf8("ÉTÉ"), true, "", 1, {1}},
    {"OutsideTheCodePageTypedAsItWasSet",     rec("pass?"),                                QString::fromUtf8("pass✓"), true,  "",         1, {1}},
    {"SurrogatePairIsOneCharacter",           rec("pass?"),                                QString::fromUtf8("pass😀"), true,  "",         1, {1}},
    {"OutsideTheCodePageDiffersFromALetter",   rec("passx"),                                QString::fromUtf8("pass✓"), false, kIncorrect, 1, {1}},
    // An old journal's password of 25 letters, which Set Password then cut to 20: typed whole, it opens.
    {"LongPasswordOfAnOldJournalTypedWhole",  "abcdefghijklmnopqrst",                      "ABCDEFGHIJKLMNOPQRSTUVWXY", true, "", 1, {1}},
    {"TwentyFirstCharacterCountsForNothing",  "abcdefghijklmnopqrst",                      "abcdefghijklmnopqrst ", true, "",       1, {1}},
    {"AShorterPasswordIsNoPrefix",            rec("secret"),                               "secretary", false, kIncorrect, 1, {1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Gate, PasswordGateTest, testing::ValuesIn(kGateCases),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.name);
                         });

// A file of a few MiB that the gate reads in many blocks. Record n holds "key<n>" in mixed case, some
// with blanks in front; the file ends in 13 bytes that count as one more record. A block holds whole
// records (no round number of KiB is a multiple of 20), so records on either side of a block's end are
// asked for.
constexpr int32_t kBlock = password::kPasswordBlockRecords;
constexpr int32_t kWholeRecords = 150000;
constexpr int32_t kBlocks = (kWholeRecords + 1 + kBlock - 1) / kBlock;
static_assert(kBlocks >= 3);
const std::string kTail = "halfway-house";

const std::string& bigFile() {
    static const std::string bytes = [] {
        std::string file;
        file.reserve(static_cast<size_t>(kWholeRecords) * 20 + kTail.size());
        for (int32_t n = 1; n <= kWholeRecords; ++n) {
            const char* key = n % 3 == 0 ? "  KeY" : (n % 3 == 1 ? "kEy" : "KEY");
            file += rec(key + std::to_string(n));
        }
        return file + kTail;
    }();
    return bytes;
}

struct BigFileCase {
    const char* name;
    QString answer;
    bool passes;
    std::vector<int32_t> read;  // the record each read of the file began at
};

void PrintTo(const BigFileCase& c, std::ostream* out) { *out << c.name; }

class PasswordGateBigFileTest : public testing::TestWithParam<BigFileCase> {};

TEST_P(PasswordGateBigFileTest, ReadsInBlocksUpToTheFirstEqualRecord) {
    const BigFileCase& c = GetParam();
    TempFolder folder;
    writeBytes(folder.file("password.dat"), bigFile());
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput(QStringLiteral("Enter password:"), c.answer);
    if (!c.passes) host.expectMessage(kIncorrect);
    password::PasswordState state;
    ScopedSysCalls restore;
    startRecordingReads();

    EXPECT_EQ(password::PasswordGate(host, nullptr, state), c.passes);

    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(state.PasswordCount, kWholeRecords + 1);
    EXPECT_EQ(gReadsFrom, c.read);
    EXPECT_LE(gLargestRead, size_t{1} << 20);  // one block at a time, however big the file
    EXPECT_FALSE(state.PasswordFileNo.isOpen());
}

// The reads of the first `blocks` blocks.
std::vector<int32_t> readsOf(int32_t blocks) {
    std::vector<int32_t> reads;
    for (int32_t b = 0; b < blocks; ++b) reads.push_back(b * kBlock + 1);
    return reads;
}
const std::vector<int32_t> kEveryBlock = readsOf(kBlocks);

// clang-format off
const BigFileCase kBigFileCases[] = {
    // name                               typed                                           passes  reads from
    {"FirstRecord",                       "KEY1",                                         true,   {1}},
    {"LastRecordOfTheFirstBlock",         "key" + QString::number(kBlock),                true,   {1}},
    {"FirstRecordOfTheSecondBlock",       "key" + QString::number(kBlock + 1),            true,   readsOf(2)},
    {"StoredBlanksTrimmedAcrossABlock",   "Key" + QString::number(2 * kBlock + 3),        true,   readsOf(3)},
    {"TypedBlankStillCounts",             "  key" + QString::number(2 * kBlock + 3),      false,  kEveryBlock},
    {"LastWholeRecord",                   "key" + QString::number(kWholeRecords),         true,   kEveryBlock},
    {"TailHeldInPart",                    "HALFWAY-HOUSE",                                true,   kEveryBlock},
    {"NoRecordEqual",                     "key" + QString::number(kWholeRecords + 1),     false,  kEveryBlock},
    {"PrefixOfARecordIsNotEqual",         "key",                                          false,  kEveryBlock},
    {"RecordsAreNotJoined",               "key1key2",                                     false,  kEveryBlock},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(BigFile, PasswordGateBigFileTest, testing::ValuesIn(kBigFileCases),
                         [](const testing::TestParamInfo<BigFileCase>& info) {
                             return std::string(info.param.name);
                         });

// The gate compares a block of records at a time in its own quick way; here it is held to the rule
// itself (trim the stored side, both sides in upper case, equal byte for byte) on many records and
// answers made of the bytes where the rule has its corners: blanks, letters whose capital differs in
// the 0x20 bit, the caron letters and "ÿ" whose capitals do not, "ß" without one, "@" and "`" beside
// "A" and "a", and digits.
TEST(PasswordGateRule, TheBlockComparisonKeepsToTheRule) {
    const std::string bytes = " aAsSzZ\xe9\xc9\x9a\x8a\xff\x9f\xdf@`9";
    std::mt19937 random(20260305);
    auto pick = [&] { return bytes[random() % bytes.size()]; };
    std::vector<std::string> records;
    std::string file;
    for (int n = 0; n < 3000; ++n) {
        std::string text(random() % 4 == 0 ? random() % 11 : 0, ' ');
        const size_t length = random() % 21;
        while (text.size() < length) text += pick();
        records.push_back(rec(text.substr(0, 20)));
        file += records.back();
    }
    TempFolder folder;
    writeBytes(folder.file("password.dat"), file);
    password::PasswordState state;
    password::OpenPasswordFile(state, folder.path());
    state.PasswordCount = state.PasswordFileNo.count();

    auto byTheRule = [&](const std::string& typed) {
        for (const std::string& r : records) {
            if (store::upperCaseBytes(store::trimSpaces(r)) == typed.substr(0, 20)) return true;
        }
        return false;
    };
    int equal = 0;
    for (int n = 0; n < 3000; ++n) {
        // A record's text in another letter case, then perhaps changed in one byte or given a blank at
        // one end; or bytes at random.
        std::string typed;
        if (n % 2 == 0) {
            typed = std::string(store::trimSpaces(records[random() % records.size()]));
            for (char& c : typed) {
                if (random() % 2) c = static_cast<char>(store::upperCaseByte(static_cast<unsigned char>(c)));
            }
            if (!typed.empty() && random() % 3 == 0) typed[random() % typed.size()] = pick();
            if (random() % 8 == 0) typed = random() % 2 ? " " + typed : typed + " ";
        } else {
            const size_t length = 1 + random() % 22;
            while (typed.size() < length) typed += pick();
        }
        if (typed.empty()) continue;
        typed = store::upperCaseBytes(typed);
        const bool expected = byTheRule(typed);
        equal += expected;
        EXPECT_EQ(password::PasswordFileHolds(state, typed), expected) << "typed \"" << typed << "\"";
    }
    state.PasswordFileNo.close();
    EXPECT_GT(equal, 500);  // both answers came often enough to tell
}

}  // namespace
