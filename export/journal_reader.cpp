#include "export/journal_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_survey.h"
#include "store/store_error.h"

namespace journal_export {
namespace {

// 173 records are 1,047,861 bytes: large reads, and a buffer small beside any journal worth streaming.
constexpr int32_t kBlockRecords = 173;

}  // namespace

JournalFile::~JournalFile() {
    if (fd >= 0) ::close(fd);
}

int openPlainFile(const std::string& path, int64_t& length) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw store::StoreError(path, "open", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw store::StoreError(path, "read the length of", error);
    }
    // A folder opens read-only without complaint and fails only at the first read; say so at once.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) throw store::StoreError(path, "read", EISDIR);
        throw NotAPlainFile(path);
    }
    length = info.st_size;
    return fd;
}

void openJournal(JournalFile& journal, const std::string& path) {
    journal.path = path;
    journal.fd = openPlainFile(path, journal.length);

    const store::JournalShape shape = store::journalShape(journal.length);
    journal.entryCount = shape.entryCount;
    journal.lastRecordBytes = shape.lastRecordBytes;
    journal.uncountedBytes = shape.uncountedBytes;
}

RecordStream::RecordStream(const JournalFile& journal)
    : journal_(journal),
      buffer_(static_cast<size_t>(std::min(journal.entryCount, kBlockRecords)) * store::kEntryRecordLength) {}

void RecordStream::readBlock() {
    blockFirst_ = next_;
    blockCount_ = std::min(kBlockRecords, journal_.entryCount - next_ + 1);
    const size_t wanted = static_cast<size_t>(blockCount_) * store::kEntryRecordLength;
    const int64_t offset = int64_t{blockFirst_ - 1} * store::kEntryRecordLength;
    const size_t got = store::readAt(journal_.fd, journal_.path, buffer_.data(), wanted, offset);
    // Whatever the file did not hold reads as fill: spaces in the texts, zero bytes for Rating.
    for (size_t at = got; at < wanted; ++at) {
        const size_t inRecord = at % store::kEntryRecordLength;
        buffer_[at] = inRecord >= store::kRatingOffset ? 0 : ' ';
    }
}

bool RecordStream::next(EntryView& entry) {
    if (next_ > journal_.entryCount) return false;
    if (next_ >= blockFirst_ + blockCount_) readBlock();
    const unsigned char* record =
        buffer_.data() + static_cast<size_t>(next_ - blockFirst_) * store::kEntryRecordLength;
    const char* bytes = reinterpret_cast<const char*>(record);
    entry.number = next_;
    entry.day = store::trimSpaces({bytes + store::kDayNameOffset, store::EntryRecord::kDayNameWidth});
    entry.date = store::trimSpaces({bytes + store::kDateTextOffset, store::EntryRecord::kDateTextWidth});
    entry.text = store::trimSpaces({bytes + store::kEntryTextOffset, store::EntryRecord::kEntryTextWidth});
    entry.rating =
        static_cast<int16_t>(record[store::kRatingOffset] | (record[store::kRatingOffset + 1] << 8));
    ++next_;
    return true;
}

}  // namespace journal_export
