#include "export/journal_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    // Only read, so a file of several names is taken as it is: the export may be pointed at a backup,
    // whose entries.dat shares its file with the newest backup's.
    const store::CheckedOpen opened =
        store::tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open", store::OtherNames::Allowed);
    if (opened.fd >= 0) {
        length = opened.length;
        return opened.fd;
    }
    if (opened.absent()) throw store::StoreError(path, "open", ENOENT);
    // A folder opens read-only without complaint and fails only at the first read; say so at once.
    if (S_ISDIR(opened.kind)) throw store::StoreError(path, "read", EISDIR);
    throw NotAPlainFile(path);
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
