#include "password/password_file.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "store/code_page.h"
#include "store/descriptor.h"
#include "store/file_io.h"
#include "store/record_file.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace password {
namespace {

constexpr size_t kRecordBytes = kPasswordRecordLength;
constexpr size_t kBlockBytes = size_t{kPasswordBlockRecords} * kRecordBytes;
static_assert(kBlockBytes <= (size_t{1} << 20));  // bounded memory, whatever the file

// The bytes of an old file after its first record are copied in blocks of this size.
constexpr size_t kCopyBytes = size_t{1} << 20;

// Whether one 20-byte record, trimmed and in upper case, equals `typed`, byte by byte: the rule itself,
// for the records and answers the quick comparison below does not take.
bool recordEquals(const unsigned char* record, std::string_view typed) {
    size_t first = 0;
    while (first < kRecordBytes && record[first] == ' ') ++first;
    size_t end = kRecordBytes;
    while (end > first && record[end - 1] == ' ') --end;
    if (end - first != typed.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (store::upperCaseByte(record[first + i]) != static_cast<unsigned char>(typed[i])) return false;
    }
    return true;
}

uint64_t load64(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Compares records with one answer. The gate may have to go through a huge file, so a record is
// compared as three 8-byte words (bytes 0-7, 8-15 and 12-19) rather than byte by byte. A record whose
// text starts after b blanks equals the answer exactly when its upper case is b blanks, the answer and
// blanks to the end; and a byte's upper case is a given byte exactly when the byte is that one or, for
// most letters, that one with the 0x20 bit set. So each possible b has a pattern of the bytes to
// expect and of the 0x20 bits to ignore. Answers holding a capital that is not so (the caron letters,
// "Y" with diaeresis) go through the byte-by-byte rule instead.
class RecordMatcher {
public:
    explicit RecordMatcher(std::string_view typed) : typed_(typed) {
        // A trimmed record has no blank at either end and at most 20 bytes: such an answer equals none.
        possible_ =
            !typed.empty() && typed.size() <= kRecordBytes && typed.front() != ' ' && typed.back() != ' ';
        if (!possible_ || std::endian::native != std::endian::little) return;
        std::array<unsigned char, kRecordBytes> ignored{}, wanted{};
        for (size_t i = 0; i < typed.size(); ++i) {
            const auto upper = static_cast<unsigned char>(typed[i]);
            const int variants = lowerVariants(upper);
            if (variants < 0) return;
            ignored[i] = static_cast<unsigned char>(variants);
            wanted[i] = static_cast<unsigned char>(upper | variants);
        }
        lastStart_ = kRecordBytes - typed.size();
        for (size_t start = 0; start <= lastStart_; ++start) {
            std::array<unsigned char, kRecordBytes> mask{}, value;
            value.fill(' ');
            for (size_t i = 0; i < typed.size(); ++i) {
                mask[start + i] = ignored[i];
                value[start + i] = wanted[i];
            }
            Pattern& pattern = patterns_[start];
            for (size_t w = 0; w < 3; ++w) {
                pattern.mask[w] = load64(mask.data() + kWordAt[w]);
                pattern.value[w] = load64(value.data() + kWordAt[w]);
            }
        }
        for (size_t start = 0; start <= 8; ++start) {
            if (start == 8) {
                firstMask_[start] = firstValue_[start] = ~uint64_t{0};
            } else if (start > lastStart_) {
                firstMask_[start] = ~uint64_t{0};
                firstValue_[start] = 0;
            } else {
                firstMask_[start] = patterns_[start].mask[0];
                firstValue_[start] = patterns_[start].value[0];
            }
        }
        quick_ = true;
    }

    bool matches(const unsigned char* record) const {
        if (!quick_) return possible_ && recordEquals(record, typed_);
        // The blanks in front, 8 for eight or more, pick the pattern of the first eight bytes without a
        // branch; almost every record of a wrong answer fails this one test.
        const uint64_t first = load64(record);
        const auto start = static_cast<size_t>(std::countr_zero(first ^ kBlanks) / 8);
        if (((first | firstMask_[start]) ^ firstValue_[start]) != 0) return false;
        if (start > lastStart_ || start == 8) return recordEquals(record, typed_);
        const Pattern& p = patterns_[start];
        return (((load64(record + kWordAt[1]) | p.mask[1]) ^ p.value[1]) |
                ((load64(record + kWordAt[2]) | p.mask[2]) ^ p.value[2])) == 0;
    }

private:
    static constexpr size_t kWordAt[3] = {0, 8, 12};
    static constexpr uint64_t kBlanks = 0x2020202020202020;

    // The bits in which the bytes whose upper case is `upper` differ from it: 0 when `upper` is the only
    // one, 0x20 when the other is `upper` with that bit set, -1 for anything else.
    static int lowerVariants(unsigned char upper) {
        int others = 0, bits = 0;
        for (int b = 0; b < 256; ++b) {
            if (b == upper || store::upperCaseByte(static_cast<unsigned char>(b)) != upper) continue;
            ++others;
            bits = b ^ upper;
        }
        if (others == 0) return 0;
        if (others == 1 && bits == 0x20 && (upper & 0x20) == 0) return 0x20;
        return -1;
    }

    struct Pattern {
        uint64_t mask[3];
        uint64_t value[3];
    };

    std::string_view typed_;
    bool possible_ = false;
    bool quick_ = false;
    size_t lastStart_ = 0;
    std::array<Pattern, kRecordBytes + 1> patterns_{};
    // The first words of the patterns by blanks in front, 0 to 8. Where no record with that many blanks
    // can be equal the test always fails; for eight or more it always passes, on to the full rule.
    std::array<uint64_t, 9> firstMask_{}, firstValue_{};
};

// Removes what an earlier set that was cut off left behind; nothing there is fine.
void removeLeftover(const std::string& path) {
    if (store::sysCalls().unlink(path.c_str()) == 0 || errno == ENOENT) return;
    store::failWithErrno(path, "delete");
}

// The old password file, read-only, or -1 when there is none. Never through a link, and never waiting
// on a pipe in its place: such a one is refused by name.
int openOldFile(const std::string& path) { return store::openForReading(path); }

// Writes the new file whole: record 1, then the old file's bytes from offset 20 on, byte for byte,
// including a last record it holds only in part. Flushed and closed.
void buildNewFile(const std::string& folder, const std::string& tempPath, const PasswordRecord& record) {
    const std::string oldPath = store::pathIn(folder, store::kPasswordName);
    store::Descriptor temp(store::openNewFile(tempPath));
    store::Descriptor old(openOldFile(oldPath));

    store::writeAt(temp.fd(), tempPath, record.PasswordText.data(), record.PasswordText.size(), 0);
    if (old.fd() >= 0) {
        // As far as the file's length goes and no further: a name that leads to a device that never
        // ends (a link to /dev/zero) must not fill the disk.
        const int64_t length = store::fileLength(old.fd(), oldPath);
        const std::unique_ptr<char[]> buffer(new char[kCopyBytes]);
        for (int64_t offset = kPasswordRecordLength; offset < length;) {
            const auto wanted = static_cast<size_t>(std::min<int64_t>(kCopyBytes, length - offset));
            const size_t got = store::readAt(old.fd(), oldPath, buffer.get(), wanted, offset);
            if (got == 0) break;
            store::writeAt(temp.fd(), tempPath, buffer.get(), got, offset);
            offset += static_cast<int64_t>(got);
        }
        // Only read from: closing it cannot lose anything, so its close has nothing to report.
        store::sysCalls().close(old.release());
    }
    store::syncFile(temp.fd(), tempPath);
    store::closeFile(temp.release(), tempPath);
}

}  // namespace

bool PasswordFilePresent(const std::string& folder) { return store::isPresent(folder, store::kPasswordName); }

void OpenPasswordFile(PasswordState& state, const std::string& folder) {
    state.PasswordRecordLength = kPasswordRecordLength;
    state.PasswordFileNo = store::RecordFile(state.PasswordRecordLength);
    state.PasswordFileNo.open(store::pathIn(folder, store::kPasswordName));
    state.PasswordRecordNo = 1;
}

bool PasswordFileHolds(const PasswordState& state, std::string_view typed) {
    return PasswordRecordsHold(state.PasswordFileNo.fd(), state.PasswordFileNo.path(), state.PasswordCount,
                               typed);
}

bool PasswordRecordsHold(int fd, const std::string& path, int32_t count, std::string_view typed) {
    if (typed.empty() || count <= 0) return false;
    // A record holds 20 characters. A journal whose password was set before longer ones were refused
    // holds the first 20 of what was typed then, and opens to the whole of it typed again.
    typed = typed.substr(0, PasswordRecord::kPasswordTextWidth);
    const RecordMatcher matcher(typed);
    const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockBytes]);
    // The passwords read are wiped from the block on every way out, so that no copy lingers in freed
    // memory.
    struct Wipe {
        unsigned char* bytes;
        ~Wipe() { explicit_bzero(bytes, kBlockBytes); }
    } wipe{block.get()};
    for (int64_t first = 0; first < count; first += kPasswordBlockRecords) {
        const int64_t records = std::min<int64_t>(kPasswordBlockRecords, count - first);
        const size_t wanted = static_cast<size_t>(records) * kRecordBytes;
        const size_t got = store::readAt(fd, path, block.get(), wanted, first * kPasswordRecordLength);
        // The count is rounded, so the file may end inside its last record, or before it.
        if (got < wanted) std::memset(block.get() + got, ' ', wanted - got);
        for (size_t at = 0; at < wanted; at += kRecordBytes) {
            if (matcher.matches(block.get() + at)) return true;
        }
    }
    return false;
}

void WritePasswordFile(const std::string& folder, const PasswordRecord& record) {
    const std::string tempPath = store::pathIn(folder, store::kPasswordScratchName);
    removeLeftover(tempPath);
    try {
        buildNewFile(folder, tempPath, record);
        store::renameFile(tempPath, store::pathIn(folder, store::kPasswordName));
    } catch (...) {
        // password.dat has not been touched; only the scratch file goes. Should that fail as well, it
        // stays for the next set to remove, and the first error is still the one to report.
        store::sysCalls().unlink(tempPath.c_str());
        throw;
    }
    store::syncFolder(folder);
}

}  // namespace password
