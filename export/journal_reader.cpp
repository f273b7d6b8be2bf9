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

JournalFile::~JournalFile() {
    if (fd >= 0) ::close(fd);
}

int openPlainFile(const std::string& path, int64_t& length) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) store::failWithErrno(path, "open");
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

}  // namespace journal_export
