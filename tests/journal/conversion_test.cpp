// Sealing a plain journal and opening it back: the very bytes come back, nothing of an entry stays
// readable in the folder, and no kill or power cut at any call leaves neither journal, or both.
#include "journal/conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/sealed_records.h"
#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"
#include "store/entry_draft.h"
#include "store/entry_file.h"
#include "store/journal_lock.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/prose_journal.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using journal::ConversionResult;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Argon2id's least cost: the tests are about the files, not about the derivation.
constexpr sealed::KdfCost kCheap{1, 8192};
constexpr char kPassword[] = "Ocelot7";
constexpr size_t kRecord = 6057;

std::string pwRecord(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

std::string allHighBytes() {
    std::string text;
    for (int b = 0x80; b <= 0xFF; ++b) text += static_cast<char>(b);
    return text;
}

std::string garbage(size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Every file under the folder, by its path inside it, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] =
                readBytes(entry.path().string());
    }
    return files;
}

std::string proseJournal(int32_t entries) {
    TempFolder scratch;
    writeProseJournal(scratch.file("entries.dat"), entries);
    return readBytes(scratch.file("entries.dat"));
}

journal::DecryptOutcome decryptWith(const std::string& folder, const std::string& password,
                                    journal::FoldUnkept fold = {}) {
    return journal::decryptJournal(folder, {password, {}, false}, fold);
}

struct RoundTrip {
    const char* name;
    std::string journal;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

std::vector<RoundTrip> roundTrips() {
    return {
        {"ProseJournal", proseJournal(40)},
        {"EmptyFile", ""},
        {"TrailingBlanksInEveryField",
         journalBytes({recordBytes("Monday   ", "1 March 1996   ", "Rain.  \r\n  ", 3)})},
        {"EveryHighByte", journalBytes({recordBytes(allHighBytes().substr(0, 20),
                                                    allHighBytes().substr(20, 35), allHighBytes(), 5)})},
        {"RatingMinusOne", journalBytes({recordBytes("Tuesday", "2 March 1996", "A day.", -1)})},
        {"AllZeroRecord",
         journalBytes({recordBytes("Monday", "1 March 1996", "One.", 1)}) + std::string(kRecord, '\0')},
        {"DamagedTailRecord",
         journalBytes({recordBytes("Monday", "1 March 1996", "One.", 1)}) + garbage(kRecord - 3, 7) + "   "},
    };
}

class ConversionRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ConversionRoundTrip, GivesBackTheVeryBytes) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), GetParam().journal);
    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), kPassword, kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    EXPECT_EQ(sealedOne.entryCount, static_cast<int32_t>(GetParam().journal.size() / kRecord));
    EXPECT_EQ(sealedOne.recoveryKey.size(), 64u);
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));

    const journal::DecryptOutcome back = decryptWith(folder.path(), kPassword);
    ASSERT_EQ(back.result, ConversionResult::Done);
    EXPECT_TRUE(back.entries.empty());
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == GetParam().journal);
    EXPECT_FALSE(fileExists(folder.file("entries.sealed")));
    EXPECT_EQ(readBytes(folder.file("password.dat")), pwRecord(kPassword));
}

INSTANTIATE_TEST_SUITE_P(Journals, ConversionRoundTrip, testing::ValuesIn(roundTrips()),
                         [](const auto& info) { return std::string(info.param.name); });

// A journal whose last record was cut short is sealed as the program reads it: what the file held, and
// the empty entry's blanks for the rest. No byte it held is lost.
TEST(Conversion, ARecordCutShortComesBackFilledAsTheProgramReadsIt) {
    TempFolder folder;
    const std::string whole = journalBytes({recordBytes("Monday", "1 March 1996", "One.", 1),
                                            recordBytes("Tuesday", "2 March 1996", "Two words.", 2)});
    const size_t cut = kRecord + 100;
    writeBytes(folder.file("entries.dat"), whole.substr(0, cut));
    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), kPassword, kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    EXPECT_EQ(sealedOne.tailBytesFilled, static_cast<int32_t>(2 * kRecord - cut));
    ASSERT_EQ(decryptWith(folder.path(), kPassword).result, ConversionResult::Done);
    std::string filled = whole.substr(0, cut) + std::string(2 * kRecord - cut, ' ');
    filled[2 * kRecord - 2] = filled[2 * kRecord - 1] = '\0';  // the empty entry's rating, 0
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == filled);
}

TEST(Conversion, AfterSealingNoWordOfAnyEntryIsInAnyFileOfTheFolder) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 60);
    const std::string plain = readBytes(folder.file("entries.dat"));
    writeBytes(folder.file("password.dat"), pwRecord("OCELOT7"));
    writeBytes(folder.file("entries.tmp"), plain);
    writeBytes(folder.file("entries.draft"), plain.substr(0, kRecord));
    std::filesystem::create_directories(folder.file("backups/1996-03-01"));
    writeBytes(folder.file("backups/1996-03-01/entries.dat"), plain);
    writeBytes(folder.file("backups/1996-03-01/password.dat"), pwRecord("OCELOT7"));
    // Backups of the time the journal was sealed before, which backups/ keeps beside the plain ones.
    for (const char* day : {"1996-02-01", "1996-02-02"}) {
        std::filesystem::create_directories(folder.file("backups/") + day);
        writeBytes(folder.file("backups/") + day + "/entries.sealed", garbage(sealed::kHeaderSize, 3));
    }
    // The spelling's personal word list: the names and words of the diary that the dictionary lacks.
    writeBytes(folder.file("words.txt"), "Quetzalwood\nOCELOT7\n");

    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), kPassword, kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    EXPECT_EQ(sealedOne.backupsRemoved, 1);
    EXPECT_EQ(sealedOne.sealedBackupsRemoved, 2);
    EXPECT_TRUE(sealedOne.wordListRemoved);

    const std::map<std::string, std::string> files = filesUnder(folder.path());
    ASSERT_EQ(files.size(), 1u) << files.begin()->first;
    ASSERT_TRUE(files.contains("entries.sealed"));
    std::set<std::string> words;
    std::istringstream in(plain);
    for (std::string word; in >> word;)
        if (word.size() >= 5) words.insert(word);
    ASSERT_GT(words.size(), 50u);
    words.insert("OCELOT7");
    words.insert("Quetzalwood");
    words.insert(kPassword);
    for (const std::string& word : words)
        EXPECT_EQ(files.at("entries.sealed").find(word), std::string::npos) << word;
}

// A journal guarded by password.dat is sealed only with a password that file takes, by its old rule
// (either case); anything else refuses and changes nothing. The same for opening it again.
// What was typed and kept only in the draft is stored first and sealed with the rest, as the program's
// start would store it; a draft left in the folder would hold it in the clear.
TEST(Conversion, ADraftLeftBehindIsSealedWithTheJournal) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 3);
    store::EntryRecord typed = recordOf(recordBytes("Monday", "1 March 1996", "Xylophones at dawn.", 4));
    {
        store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
        store::EntryDraft draft;
        draft.keep(journal, 2, typed);
        store::CloseEntryFile(journal);
    }
    ASSERT_TRUE(fileExists(folder.file("entries.draft")));
    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), kPassword, kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    EXPECT_EQ(sealedOne.draftStored, 2);
    EXPECT_EQ(filesUnder(folder.path()).size(), 1u);
    ASSERT_EQ(decryptWith(folder.path(), kPassword).result, ConversionResult::Done);
    EXPECT_EQ(readBytes(folder.file("entries.dat")).substr(kRecord, kRecord),
              recordBytes("Monday", "1 March 1996", "Xylophones at dawn.", 4));
}

TEST(Conversion, AWrongPasswordRefusesAndChangesNothing) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 5);
    writeBytes(folder.file("password.dat"), pwRecord("OCELOT7"));
    const auto before = filesUnder(folder.path());
    EXPECT_EQ(journal::encryptJournal(folder.path(), "Wombat", kCheap).result,
              ConversionResult::WrongPassword);
    EXPECT_EQ(journal::encryptJournal(folder.path(), "", kCheap).result, ConversionResult::EmptyPassword);
    EXPECT_EQ(filesUnder(folder.path()), before);

    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), "ocelot7", kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    const auto sealedFiles = filesUnder(folder.path());
    EXPECT_EQ(decryptWith(folder.path(), "OCELOT7").result, ConversionResult::WrongPassword);
    std::string wrongKey = sealedOne.recoveryKey;
    wrongKey[0] = wrongKey[0] == '0' ? '1' : '0';
    for (const std::string& key : {wrongKey, std::string("not a key")}) {
        EXPECT_EQ(journal::decryptJournal(folder.path(), {{}, key, true}, {}).result,
                  ConversionResult::WrongPassword);
    }
    EXPECT_EQ(filesUnder(folder.path()), sealedFiles);
}

TEST(Conversion, TheRecoveryKeyOpensTheJournalAndNoPasswordFileIsWritten) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 8);
    const std::string plain = readBytes(folder.file("entries.dat"));
    const journal::EncryptOutcome sealedOne = journal::encryptJournal(folder.path(), kPassword, kCheap);
    std::string typed = sealedOne.recoveryKey;
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const journal::DecryptOutcome back = journal::decryptJournal(folder.path(), {{}, typed, true}, {});
    ASSERT_EQ(back.result, ConversionResult::Done);
    EXPECT_FALSE(back.passwordWritten);
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == plain);
}

TEST(Conversion, APasswordTheOldFileCannotHoldIsNotWritten) {
    for (const std::string password : {"a password of twenty-one", "Пароль", " blank in front"}) {
        SCOPED_TRACE(password);
        TempFolder folder;
        writeProseJournal(folder.file("entries.dat"), 2);
        ASSERT_EQ(journal::encryptJournal(folder.path(), password, kCheap).result, ConversionResult::Done);
        const journal::DecryptOutcome back = decryptWith(folder.path(), password);
        ASSERT_EQ(back.result, ConversionResult::Done);
        EXPECT_FALSE(back.passwordWritten);
        EXPECT_FALSE(fileExists(folder.file("password.dat")));
    }
}

// Entry 2 of a sealed journal as a later program may write it: text of a script the code page lacks.
void putSealedEntry(const std::string& folder, int32_t n, const sealed::SealedEntry& entry) {
    std::string file = readBytes(folder + "/entries.sealed");
    const auto* header = reinterpret_cast<const unsigned char*>(file.data());
    sealed::OpenedHeader opened = sealed::openWithPassword({header, sealed::kHeaderSize}, kPassword);
    ASSERT_EQ(opened.status, sealed::HeaderStatus::Opened);
    const std::vector<unsigned char> record = sealed::sealRecord(*opened.key, entry);
    file.replace(sealed::kHeaderSize + (n - 1) * sealed::kSealedRecordSize, record.size(),
                 reinterpret_cast<const char*>(record.data()), record.size());
    writeBytes(folder + "/entries.sealed", file);
}

TEST(Conversion, TextTheCodePageCannotHoldIsNamedByEntryAndFoldedOnlyWhenAsked) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 3);
    const std::string plain = readBytes(folder.file("entries.dat"));
    ASSERT_EQ(journal::encryptJournal(folder.path(), kPassword, kCheap).result, ConversionResult::Done);
    putSealedEntry(folder.path(), 2, {"Среда", "3 March 1996", "Привет, мир. Café", 4});
    const auto sealedFiles = filesUnder(folder.path());

    const journal::DecryptOutcome refused = decryptWith(folder.path(), kPassword);
    EXPECT_EQ(refused.result, ConversionResult::Unkept);
    EXPECT_EQ(refused.entries, std::vector<int32_t>{2});
    EXPECT_EQ(filesUnder(folder.path()), sealedFiles);

    const journal::DecryptOutcome folded = decryptWith(folder.path(), kPassword, {true});
    ASSERT_EQ(folded.result, ConversionResult::Done);
    EXPECT_EQ(folded.entries, std::vector<int32_t>{2});
    const std::string after = readBytes(folder.file("entries.dat"));
    ASSERT_EQ(after.size(), plain.size());
    EXPECT_EQ(after.substr(kRecord + 55, 17), "??????, ???. Caf\xE9");
    EXPECT_EQ(after.substr(kRecord, 20), std::string("?????") + std::string(15, ' '));
    EXPECT_TRUE(after.substr(0, kRecord) == plain.substr(0, kRecord));
    EXPECT_TRUE(after.substr(2 * kRecord) == plain.substr(2 * kRecord));
}

// The fold is the one the window's text box makes of a paste: each letter as the code page has it, with
// its mark dropped where the code page lacks it, composed first; what has no likeness is "?". Each entry
// tells what became of each character, once.
TEST(Conversion, TheFoldKeepsWhatTheCodePageHasOfEachLetterAndTellsItEntryByEntry) {
    struct Case {
        const char* text;
        const char* plain;  // in the code page
        std::vector<journal::FoldedCharacter> told;
    } const cases[] = {
        {"Łódź",
         "L\xF3"
         "dz",
         {{"Ł", "L"}, {"ź", "z"}}},
        {"Ștefan și ﬁlm", "Stefan si film", {{"Ș", "S"}, {"ș", "s"}, {"ﬁ", "fi"}}},
        // e and a combining acute are é, which the code page holds; a lone mark goes.
        {"e\u0301t\u00E9 \u0301!", "\xE9t\xE9 !", {{"\u0301", ""}}},
        {"Жар-птица 🦊 ①",
         "???"
         "-????? ? 1",
         {{"Ж", "?"},
          {"а", "?"},
          {"р", "?"},
          {"п", "?"},
          {"т", "?"},
          {"и", "?"},
          {"ц", "?"},
          {"🦊", "?"},
          {"①", "1"}}},
        {"a\u2028b\u2029c", "a\nb\r\nc", {{"\u2028", "\n"}, {"\u2029", "\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        writeProseJournal(folder.file("entries.dat"), 2);
        ASSERT_EQ(journal::encryptJournal(folder.path(), kPassword, kCheap).result, ConversionResult::Done);
        putSealedEntry(folder.path(), 2, {"Day", "Date", c.text, 1});
        const journal::DecryptOutcome refused = decryptWith(folder.path(), kPassword);
        ASSERT_EQ(refused.result, ConversionResult::Unkept);
        const std::vector<journal::FoldedEntry> told{{2, c.told}};
        EXPECT_EQ(refused.folds, told);
        const journal::DecryptOutcome folded = decryptWith(folder.path(), kPassword, {true});
        ASSERT_EQ(folded.result, ConversionResult::Done);
        EXPECT_EQ(folded.folds, told);
        const std::string after = readBytes(folder.file("entries.dat"));
        const std::string text = after.substr(kRecord + 55, 6000);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.plain);
    }
}

TEST(Conversion, ADamagedEntryRefusesTheDecryptAndIsNamed) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 4);
    ASSERT_EQ(journal::encryptJournal(folder.path(), kPassword, kCheap).result, ConversionResult::Done);
    std::string file = readBytes(folder.file("entries.sealed"));
    file[sealed::kHeaderSize + 2 * sealed::kSealedRecordSize + 100] ^= 1;
    writeBytes(folder.file("entries.sealed"), file);
    const journal::DecryptOutcome back = decryptWith(folder.path(), kPassword);
    EXPECT_EQ(back.result, ConversionResult::DamagedEntries);
    EXPECT_EQ(back.entries, std::vector<int32_t>{3});
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));
}

// The key of the sealed journal in `folder`, as the gate opens it with kPassword.
sealed::JournalKey keyOf(const std::string& folder) {
    const std::string file = readBytes(folder + "/entries.sealed");
    const std::vector<unsigned char> header(file.begin(), file.begin() + sealed::kHeaderSize);
    sealed::OpenedHeader opened = sealed::openWithPassword(header, kPassword);
    EXPECT_EQ(opened.status, sealed::HeaderStatus::Opened);
    return std::move(*opened.key);
}

// The power goes at each call of a Save into the sealed journal; the decrypt that follows on every disk
// the cut can leave finishes the write from the redo file as the program's start would, so the entry
// comes back old or new and is never refused as damaged. The redo file names the journal by its inode,
// so each disk comes back in the folder where the cut happened, over the very file.
TEST(ConversionPowerCut, ADecryptAfterACutSaveFinishesItFromTheRedoFile) {
    const std::string plain = proseJournal(3);
    const std::string after = plain.substr(0, kRecord) +
                              recordBytes("Monday", "1 March 1996", "Written over at dawn.", 2) +
                              plain.substr(2 * kRecord);
    int finishedFromRedo = 0;
    bool completed = false;
    for (int cutAt = 1; !completed && !HasFailure(); ++cutAt) {
        for (size_t which = 0;; ++which) {
            SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + ", disk " +
                         std::to_string(which));
            MemoryFolder live;
            writeBytes(live.file("entries.dat"), plain);
            ASSERT_EQ(journal::encryptJournal(live.path(), kPassword, kCheap).result, ConversionResult::Done);
            std::vector<std::pair<std::string, PowerCut::Disk>> disks;
            {
                PowerCut cut(live.path(), cutAt);
                {
                    journal::SealedRecords records(live.path(), keyOf(live.path()));
                    records.writeText(2, {"Monday", "1 March 1996", "Written over at dawn.", 2});
                }
                cut.takePicture();
                completed = cutAt > cut.calls();
                for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                    for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names)
                        disks.emplace_back(fate, cut.disk(choice, names));
                }
            }
            if (which >= disks.size()) break;
            const auto& [fate, disk] = disks[which];
            const PowerBack back(disk, live.path());
            finishedFromRedo += fileExists(live.file("entries.sealed-redo"));
            const journal::DecryptOutcome outcome = decryptWith(live.path(), kPassword);
            ASSERT_EQ(outcome.result, ConversionResult::Done) << fate;
            const std::string bytes = readBytes(live.file("entries.dat"));
            EXPECT_TRUE(bytes == plain || bytes == after) << fate;
            if (completed) {
                EXPECT_EQ(bytes, after) << fate;
            }
            EXPECT_FALSE(fileExists(live.file("entries.sealed-redo"))) << fate;
        }
    }
    EXPECT_GT(finishedFromRedo, 0) << "no cut left a redo file to finish";
}

TEST(Conversion, AFolderHeldByTheProgramIsRefused) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 2);
    store::JournalLock held;
    ASSERT_TRUE(held.tryLock(folder.path()));
    EXPECT_EQ(journal::encryptJournal(folder.path(), kPassword, kCheap).result,
              ConversionResult::JournalOpen);
}

// A program killed while its entry was only in the sealed draft: the decrypt stores the draft first, as
// the program's start would, so that the plain journal holds what was typed.
TEST(Conversion, ADraftOfTheSealedJournalLeftBehindIsDecryptedWithIt) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), journalBytes({recordBytes("Monday", "1 March 1996", "One.", 1),
                                                         recordBytes("Tuesday", "2 March 1996", "Two.", 2)}));
    ASSERT_EQ(journal::encryptJournal(folder.path(), kPassword, kCheap).result, ConversionResult::Done);
    {
        const std::string file = readBytes(folder.file("entries.sealed"));
        const auto* header = reinterpret_cast<const unsigned char*>(file.data());
        journal::Journal killed;
        ASSERT_TRUE(killed.lock(folder.path()));
        killed.openSealed(std::move(*sealed::openWithPassword({header, sealed::kHeaderSize}, kPassword).key));
        killed.keepTextDraft(2, {"Tuesday", "2 March 1996", "Two, and a heron on the weir.", 2});
        killed.waitForDraft();
    }
    ASSERT_TRUE(fileExists(folder.file("entries.sealed-draft")));

    const journal::DecryptOutcome back = decryptWith(folder.path(), kPassword);
    ASSERT_EQ(back.result, ConversionResult::Done);
    EXPECT_EQ(back.draftStored, 2);
    EXPECT_EQ(readBytes(folder.file("entries.dat")).substr(kRecord + 55, 29),
              "Two, and a heron on the weir.");
    EXPECT_FALSE(fileExists(folder.file("entries.sealed-draft")));
}

// --- Cut off at any moment ---

// What the folder holds after the next start's finishing step, judged: the plain journal `plain`, or a
// sealed one that opens to exactly it. Never both, never a partial file left.
enum class Found { Plain, Sealed, Neither };

Found judgeAfterStart(const std::string& folder, const std::string& plain) {
    {
        store::JournalLock lock;
        EXPECT_TRUE(lock.tryLock(folder));
        journal::finishCutConversion(lock.folderFd(), folder);
    }
    for (const char* partial : {"entries.sealed.partial", "entries.dat.partial", "password.dat.partial"})
        EXPECT_FALSE(fileExists(folder + "/" + partial)) << partial;
    const bool hasPlain = fileExists(folder + "/entries.dat");
    const bool hasSealed = fileExists(folder + "/entries.sealed");
    if (hasPlain == hasSealed) return Found::Neither;
    if (hasPlain) return readBytes(folder + "/entries.dat") == plain ? Found::Plain : Found::Neither;
    if (fileExists(folder + "/password.dat")) return Found::Neither;  // the password in the clear
    const journal::DecryptOutcome back = decryptWith(folder, kPassword);
    if (back.result != ConversionResult::Done) return Found::Neither;
    return readBytes(folder + "/entries.dat") == plain ? Found::Sealed : Found::Neither;
}

TEST(ConversionCrash, AKillAtAnyMomentLeavesOneWholeJournal) {
    MemoryFolder folder;
    const std::string plain = proseJournal(12);
    writeBytes(folder.file("entries.dat"), plain);
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const int trials = kSanitized ? 60 : 300;
    int landedMidWay = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const ChildEnd end = runAndKill(
            [&] {
                for (;;) {
                    if (fileExists(folder.file("entries.dat")))
                        journal::encryptJournal(folder.path(), kPassword, kCheap);
                    else
                        decryptWith(folder.path(), kPassword);
                }
            },
            delayMicroseconds(random));
        ASSERT_EQ(end, ChildEnd::Killed) << "the child stopped by itself";
        for (const char* sign : {"entries.sealed.partial", "entries.dat.partial"})
            landedMidWay += fileExists(folder.file(sign));
        landedMidWay += fileExists(folder.file("entries.dat")) && fileExists(folder.file("entries.sealed"));
        ASSERT_NE(judgeAfterStart(folder.path(), plain), Found::Neither);
    }
    expectKillsLandedMidWrite(landedMidWay, trials, trials / 20, "a partial file or both journals left");
}

// The power goes before each call of a conversion in turn (and once after its last); every disk that
// cut can leave comes back, and the next start must find one whole journal; after the conversion
// returned, the new one.
struct CutCase {
    const char* name;
    bool encrypt;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class ConversionPowerCut : public testing::TestWithParam<CutCase> {
protected:
    void SetUp() override { plain_ = proseJournal(3); }

    void prepare(const std::string& folder) const {
        writeBytes(folder + "/entries.dat", plain_);
        if (!GetParam().encrypt) {
            ASSERT_EQ(journal::encryptJournal(folder, kPassword, kCheap).result, ConversionResult::Done);
        }
    }

    void run(const std::string& folder) const {
        if (GetParam().encrypt) {
            ASSERT_EQ(journal::encryptJournal(folder, kPassword, kCheap).result, ConversionResult::Done);
        } else {
            ASSERT_EQ(decryptWith(folder, kPassword).result, ConversionResult::Done);
        }
    }

    int cutAndStart(int cutAt, int calls) {
        const CutCase& c = GetParam();
        MemoryFolder live;
        prepare(live.path());
        std::vector<std::pair<std::string, PowerCut::Disk>> disks;
        int made = 0;
        {
            PowerCut cut(live.path(), cutAt);
            run(live.path());
            cut.takePicture();
            made = cut.calls();
            for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names)
                    disks.emplace_back(fate, cut.disk(choice, names));
            }
        }
        if (cutAt == 0) return made;
        PowerCutTable& table = PowerCutTable::shared();
        using Outcome = PowerCutTable::Outcome;
        const Found before = c.encrypt ? Found::Plain : Found::Sealed;
        for (const auto& [fate, disk] : disks) {
            const bool first = table.firstTime(c.name, fate, disk);
            if (!first && cutAt <= calls) continue;
            const PowerBack back(disk, live.path());
            const Found found = judgeAfterStart(live.path(), plain_);
            const Outcome outcome = found == Found::Neither ? Outcome::Neither
                                    : found == before       ? Outcome::Old
                                                            : Outcome::New;
            if (first) table.count(c.name, fate, outcome);
            EXPECT_NE(found, Found::Neither) << fate;
            if (cutAt > calls) {
                EXPECT_EQ(outcome, Outcome::New) << "what the conversion did is not on the disk";
            }
        }
        return made;
    }

    std::string plain_;
};

TEST_P(ConversionPowerCut, LeavesOneWholeJournalAndAfterItsEndTheNew) {
    const int calls = cutAndStart(0, 0);
    ASSERT_GT(calls, 4);
    for (int cutAt = 1; cutAt <= calls + 1 && !HasFailure(); ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt, calls);
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, ConversionPowerCut,
                         testing::Values(CutCase{"Encrypt", true}, CutCase{"Decrypt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
