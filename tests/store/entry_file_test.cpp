#include "store/entry_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "store/fixed_text.h"
#include "store/store_error.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using store::EntryFile;
using store::EntryRecord;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::recordOf;
using testing_support::sameBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

constexpr int64_t kLength = 6057;

// The empty entry as it has to lie on disk, spelt out here rather than built by the encoder under test:
// spaces in all three text fields, then Rating 0.
const std::string kEmptyRecord = std::string(6055, ' ') + std::string(2, '\0');

// A text that fills the whole field, so that a record cut anywhere differs from one completed with fill.
std::string fullText(const std::string& line) {
    std::string text;
    while (text.size() < 6000) text += line + "\r\n";
    return text;
}

const std::string kMonday =
    recordBytes("Monday", "March 02, 1998", fullText("Slept late, walked to the pier."), 4);
const std::string kTuesday = recordBytes("Tuesday", "March 03, 1998", fullText("Rain all day."), -2);
const std::string kWednesday = recordBytes("Wednesday", "March 04, 1998", fullText("Letter from Anna."), 5);

std::string bytesOf(const EntryRecord& record) {
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A record that the file holds only up to `present` bytes reads as those bytes, then the empty entry's.
std::string partOf(const std::string& record, size_t present) {
    return record.substr(0, present) + kEmptyRecord.substr(present);
}

// Runs `action` and checks that it throws StoreError naming the file, the operation and the reason.
void expectStoreError(const std::function<void()>& action, const std::string& file,
                      const std::string& operation, const std::string& reason) {
    try {
        action();
        ADD_FAILURE() << "no StoreError for " << operation;
    } catch (const store::StoreError& error) {
        EXPECT_EQ(error.file(), file);
        EXPECT_EQ(error.operation(), operation);
        EXPECT_EQ(error.reason(), reason);
    }
}

class EntryFileTest : public testing::Test {
protected:
    TempFolder folder;
    const std::string path = folder.file("entries.dat");
};

// --- The first show at start-up: count the entries, read the newest, write it straight back. ---

struct FirstShowCase {
    const char* name;
    std::optional<std::string> file;  // no value: there is no entries.dat
    int32_t count;
    std::string record;  // what record `count` reads as
    std::string after;   // the whole file after the write-back
};

void PrintTo(const FirstShowCase& c, std::ostream* out) { *out << c.name; }

std::vector<FirstShowCase> firstShowCases() {
    const std::string three = kMonday + kTuesday + kWednesday;
    return {
        {"NoFile", std::nullopt, 1, kEmptyRecord, kEmptyRecord},
        {"EmptyFile", "", 1, kEmptyRecord, kEmptyRecord},
        {"ThreeRecords", three, 3, kWednesday, three},
        {"ShortTailStays", kMonday + kTuesday.substr(0, 1000), 1, kMonday,
         kMonday + kTuesday.substr(0, 1000)},
        {"LongTailIsCompleted", kMonday + kTuesday.substr(0, 4000), 2, partOf(kTuesday, 4000),
         kMonday + partOf(kTuesday, 4000)},
        {"ShorterThanHalfARecord", kMonday.substr(0, 1000), 1, partOf(kMonday, 1000), partOf(kMonday, 1000)},
        {"Only3028Bytes", kMonday.substr(0, 3028), 1, partOf(kMonday, 3028), partOf(kMonday, 3028)},
        {"Only3029Bytes", kMonday.substr(0, 3029), 1, partOf(kMonday, 3029), partOf(kMonday, 3029)},
        {"TailOf3028Stays", kMonday + kTuesday.substr(0, 3028), 1, kMonday,
         kMonday + kTuesday.substr(0, 3028)},
        {"TailOf3029IsCompleted", kMonday + kTuesday.substr(0, 3029), 2, partOf(kTuesday, 3029),
         kMonday + partOf(kTuesday, 3029)},
        // Rating -2 is FE FF; with only FE present it reads as FE 00.
        {"TailEndsInsideRating", kMonday + kTuesday.substr(0, 6056), 2, partOf(kTuesday, 6056),
         kMonday + partOf(kTuesday, 6056)},
    };
}

class FirstShow : public testing::TestWithParam<FirstShowCase> {};

TEST_P(FirstShow, CountsReadsAndWritesBackTheNewestEntry) {
    const FirstShowCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("entries.dat");
    if (c.file) writeBytes(path, *c.file);

    EntryFile file = store::OpenEntryFile(path);
    const int32_t count = store::CountEntries(file);
    EXPECT_EQ(count, c.count);
    EntryRecord record;
    store::ReadEntryRecord(file, count, record);
    EXPECT_TRUE(sameBytes(bytesOf(record), c.record));
    EXPECT_TRUE(sameBytes(readBytes(path), c.file.value_or(""))) << "reading changed the file";

    store::WriteEntryRecord(file, count, record);
    store::CloseEntryFile(file);
    EXPECT_TRUE(sameBytes(readBytes(path), c.after));
}

INSTANTIATE_TEST_SUITE_P(Files, FirstShow, testing::ValuesIn(firstShowCases()),
                         [](const testing::TestParamInfo<FirstShowCase>& info) { return info.param.name; });

// --- Where the fields lie in the file. ---

TEST_F(EntryFileTest, RecordThreeEndsInItsRatingLittleEndian) {
    struct Case {
        int16_t rating;
        const char* bytes;  // the two Rating bytes
    } cases[] = {
        {5, "\x05\x00"}, {1, "\x01\x00"}, {-2, "\xFE\xFF"}, {256, "\x00\x01"}, {-32768, "\x00\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        writeBytes(path, "");
        const std::string sunday = recordBytes("Sunday", "March 08, 1998", "Market.", c.rating);
        EntryFile file = store::OpenEntryFile(path);
        store::WriteEntryRecord(file, 1, EntryRecord{});
        store::WriteEntryRecord(file, 2, EntryRecord{});
        store::WriteEntryRecord(file, 3, recordOf(sunday));
        store::CloseEntryFile(file);

        const std::string bytes = readBytes(path);
        EXPECT_TRUE(sameBytes(bytes.substr(0, 2 * kLength), kEmptyRecord + kEmptyRecord));
        EXPECT_TRUE(sameBytes(bytes.substr(2 * kLength), sunday));
        EXPECT_EQ(bytes.substr(2 * kLength, 6), "Sunday");
        EXPECT_EQ(bytes.substr(3 * kLength - 2), std::string(c.bytes, 2));

        file = store::OpenEntryFile(path);
        EntryRecord read;
        store::ReadEntryRecord(file, 3, read);
        EXPECT_EQ(read.Rating, c.rating);
        store::CloseEntryFile(file);
    }
}

TEST_F(EntryFileTest, TextFieldsAreFilledWithSpacesOrCut) {
    std::string longText;
    for (int i = 0; i < 6500; ++i) longText += static_cast<char>('a' + i % 26);
    EntryRecord record;
    store::putFixedText(record.DayName, "Wednesday");
    store::putFixedText(record.DateText, "");
    store::putFixedText(record.EntryText, longText);
    record.Rating = 3;

    EntryFile file = store::OpenEntryFile(path);
    store::WriteEntryRecord(file, 1, record);
    store::CloseEntryFile(file);

    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(bytes.substr(0, 20), "Wednesday" + std::string(11, ' '));
    EXPECT_EQ(bytes.substr(20, 35), std::string(35, ' '));
    EXPECT_TRUE(sameBytes(bytes.substr(55, 6000), longText.substr(0, 6000)));
    EXPECT_EQ(bytes.substr(6055), std::string("\x03\x00", 2));
}

TEST_F(EntryFileTest, EveryByteValueRoundTripsInTheText) {
    EntryRecord record;
    std::string expected;
    for (size_t i = 0; i < record.EntryText.size(); ++i) {
        record.EntryText[i] = static_cast<char>(i % 256);
        expected += static_cast<char>(i % 256);
    }
    EntryFile file = store::OpenEntryFile(path);
    store::WriteEntryRecord(file, 1, EntryRecord{});
    store::WriteEntryRecord(file, 2, record);
    store::CloseEntryFile(file);

    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(2 * kLength));
    EXPECT_TRUE(sameBytes(bytes.substr(kLength + 55, 6000), expected));

    file = store::OpenEntryFile(path);
    EntryRecord read;
    store::ReadEntryRecord(file, 2, read);
    EXPECT_EQ(read, record);
    store::CloseEntryFile(file);
}

// --- The count from the file's length. ---

TEST(RecordCount, RoundsToTheNearestWholeRecordHalvesToEven) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int64_t length;
        int32_t recordLength;
        int32_t count;
    } cases[] = {
        {0, 6057, 0},
        {10, 20, 0},
        {11, 20, 1},
        {30, 20, 2},
        {50, 20, 2},
        {70, 20, 4},
        {354'000LL * kLength, 6057, 354'000},  // just under 2 GiB
        {355'000LL * kLength, 6057, 355'000},  // just over 2 GiB
        {400'000LL * kLength + 3028, 6057, 400'000},
        {400'000LL * kLength + 3100, 6057, 400'001},
        {int64_t{kMax} * kLength, 6057, kMax},
        {std::numeric_limits<int64_t>::max(), 6057, kMax},
    };
    // The count must not depend on a rounding mode that some library left behind.
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.length) + " / " + std::to_string(c.recordLength) +
                         ", rounding mode " + std::to_string(mode));
            EXPECT_EQ(store::recordCount(c.length, c.recordLength), c.count);
        }
    }
    std::fesetround(previous);
}

// A sparse file past 2 GiB costs no disk and shows that the length and the record offsets are 64-bit.
TEST_F(EntryFileTest, CountsAndReachesRecordsPastTwoGiB) {
    const int64_t length = 400'000LL * kLength + 3100;
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, length) == 0;
        ::close(fd);
        if (!grown) GTEST_SKIP() << "this file system holds no file of " << length << " bytes";
    }
    EntryFile file = store::OpenEntryFile(path);
    const int32_t count = store::CountEntries(file);
    ASSERT_EQ(count, 400'001);

    EntryRecord record;
    store::ReadEntryRecord(file, count, record);
    EXPECT_TRUE(sameBytes(bytesOf(record), std::string(3100, '\0') + kEmptyRecord.substr(3100)));
    store::putFixedText(record.DayName, "Saturday");
    store::WriteEntryRecord(file, count, record);
    store::CloseEntryFile(file);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, int64_t{count} * kLength);
    char day[8] = {};
    EXPECT_EQ(::pread(fd, day, sizeof day, (count - 1) * kLength), static_cast<ssize_t>(sizeof day));
    EXPECT_EQ(std::string(day, sizeof day), "Saturday");
    ::close(fd);
}

TEST_F(EntryFileTest, CreatesAMissingFileForItsOwnerOnly) {
    const mode_t previous = ::umask(022);
    EntryFile file = store::OpenEntryFile(path);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    store::CloseEntryFile(file);
}

// --- Failures. The tests run as root, so they use a folder, a full device and injected faults rather
// than permission bits. ---

TEST_F(EntryFileTest, OpeningAFolderFails) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    expectStoreError([&] { store::OpenEntryFile(path); }, path, "open", "it is a folder, not a plain file");
}

// A disk with no room left takes no byte, of the redo record or of the journal.
TEST_F(EntryFileTest, WritingToAFullDiskFails) {
    EntryFile file = store::OpenEntryFile(path);
    testing_support::ScopedSysCalls restore;
    testing_support::failEveryWrite<ENOSPC>();
    expectStoreError([&] { store::WriteEntryRecord(file, 1, EntryRecord{}); }, path, "write",
                     "No space left on device");
}

TEST_F(EntryFileTest, AFailingCallThrowsAndLosesNothingWrittenBefore) {
    struct Case {
        const char* operation;
        std::function<void(EntryFile&)> action;
        int failAt;
    } cases[] = {
        {"read",
         [](EntryFile& f) {
             EntryRecord r;
             store::ReadEntryRecord(f, 1, r);
         },
         1},
        // The write of the journal, after the read of what it replaces, the length, and the redo record's
        // open, check, write and flush.
        {"write", [](EntryFile& f) { store::WriteEntryRecord(f, 2, EntryRecord{}); }, 7},
        {"read the length of", [](EntryFile& f) { store::CountEntries(f); }, 1},
        {"close", [](EntryFile& f) { store::CloseEntryFile(f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        writeBytes(path, "");
        EntryFile file = store::OpenEntryFile(path);
        store::WriteEntryRecord(file, 1, recordOf(kMonday));
        {
            testing_support::FailNthCall fail(c.failAt, EIO);
            expectStoreError([&] { c.action(file); }, path, c.operation, "Input/output error");
            EXPECT_TRUE(fail.hasFailed());
        }
        if (file.isOpen()) store::CloseEntryFile(file);
        EXPECT_TRUE(sameBytes(readBytes(path), kMonday));
    }
}

// Calls that move at most 1000 bytes and are interrupted every other time, as a slow or signalled file
// system may do; and a disk that fills up part way through a record, or a quota reached there.
int gCall = 0;
int gFillUp = 0;  // the error of a full disk, or 0 for none

ssize_t choppyPread(int fd, void* buffer, size_t count, off_t offset) {
    if (++gCall % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return store::realSysCalls().pread(fd, buffer, std::min<size_t>(count, 1000), offset);
}

ssize_t choppyPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (++gCall % 2 == 0) {
        errno = gFillUp != 0 ? gFillUp : EINTR;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, std::min<size_t>(count, 1000), offset);
}

TEST_F(EntryFileTest, ShortAndInterruptedTransfersMoveWholeRecords) {
    testing_support::ScopedSysCalls restore;
    gCall = 0;
    gFillUp = 0;
    store::sysCalls().pread = choppyPread;
    store::sysCalls().pwrite = choppyPwrite;

    writeBytes(path, kMonday + kTuesday.substr(0, 4000));
    EntryFile file = store::OpenEntryFile(path);
    EntryRecord record;
    store::ReadEntryRecord(file, 2, record);
    EXPECT_TRUE(sameBytes(bytesOf(record), partOf(kTuesday, 4000)));
    store::WriteEntryRecord(file, 2, record);
    store::CloseEntryFile(file);
    EXPECT_TRUE(sameBytes(readBytes(path), kMonday + partOf(kTuesday, 4000)));
}

// A full disk and a quota reached are the same to the person: the redo record finds no room, so the
// record goes straight to the journal, runs out of room there, and the file is cut back to its length
// before; the failure names the journal and the reason.
TEST_F(EntryFileTest, ADiskFillingUpInsideARecordIsReportedAndLeavesNoPartOfIt) {
    const std::pair<int, const char*> full[] = {{ENOSPC, "No space left on device"},
                                                {EDQUOT, "Disk quota exceeded"}};
    for (const auto& [error, reason] : full) {
        SCOPED_TRACE(reason);
        writeBytes(path, kMonday);
        EntryFile file = store::OpenEntryFile(path);
        {
            testing_support::ScopedSysCalls restore;
            gCall = 0;
            gFillUp = error;
            store::sysCalls().pwrite = choppyPwrite;
            expectStoreError([&] { store::WriteEntryRecord(file, 2, EntryRecord{}); }, path, "write", reason);
        }
        store::CloseEntryFile(file);
        EXPECT_TRUE(sameBytes(readBytes(path), kMonday));
        EXPECT_FALSE(testing_support::fileExists(folder.file("entries.redo")));
    }
}

// No room for the redo record, but the journal takes the record in place: it is saved, if without the
// redo record's guard, rather than lost; the redo file goes, to give back its room.
ssize_t noRoomForTheRedoFile(int fd, const void* buffer, size_t count, off_t offset) {
    std::error_code ignored;
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename() ==
        "entries.redo") {
        errno = gFillUp;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}

TEST_F(EntryFileTest, NoRoomForTheRedoRecordStillSavesTheRecordInPlace) {
    for (const int error : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(error);
        writeBytes(path, kMonday + kTuesday);
        EntryFile file = store::OpenEntryFile(path);
        {
            testing_support::ScopedSysCalls restore;
            gFillUp = error;
            store::sysCalls().pwrite = noRoomForTheRedoFile;
            EXPECT_NO_THROW(store::WriteEntryRecord(file, 2, recordOf(kMonday)));
        }
        EXPECT_FALSE(testing_support::fileExists(folder.file("entries.redo")));
        store::CloseEntryFile(file);
        EXPECT_TRUE(sameBytes(readBytes(path), kMonday + kMonday));
    }
}

// --- Any file at all through the first show. ---

TEST(EntryFileFuzz, FirstShowOnlyCompletesTheNewestRecord) {
    std::mt19937 random(1998);
    std::uniform_int_distribution<size_t> lengthOf(0, 3 * kLength + 100);
    std::uniform_int_distribution<int> byteOf(0, 255);
    TempFolder folder;
    const std::string path = folder.file("entries.dat");

    for (int round = 0; round < 300 && !testing::Test::HasFailure(); ++round) {
        std::string original(lengthOf(random), '\0');
        for (char& c : original) c = static_cast<char>(byteOf(random));
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(original.size()) + " bytes");
        writeBytes(path, original);

        EntryFile file = store::OpenEntryFile(path);
        const int32_t count = store::CountEntries(file);
        EntryRecord record;
        store::ReadEntryRecord(file, count, record);
        store::WriteEntryRecord(file, count, record);
        store::CloseEntryFile(file);

        // The count stands within half a record of the length; a file under one and a half records counts 1.
        const int64_t length = static_cast<int64_t>(original.size());
        const int64_t whole = int64_t{count} * kLength;
        ASSERT_GE(count, 1);
        if (count == 1) {
            EXPECT_LT(2 * length, 3 * kLength);
        } else {
            EXPECT_LT(2 * std::abs(whole - length), kLength);
        }

        // Every byte present stays as it was, tail included; only the missing part of record `count` is
        // added, as the empty entry's bytes.
        std::string expected = original;
        if (length < whole) expected += kEmptyRecord.substr(static_cast<size_t>(length - (whole - kLength)));
        EXPECT_TRUE(sameBytes(readBytes(path), expected));
    }
}

}  // namespace
