#include "bench/find_all_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "bench/bench_support.h"
#include "store/entry_record.h"

namespace bench_support {

const std::string& plantedJournal(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<testing_support::TempFolder>> folders;
    std::unique_ptr<testing_support::TempFolder>& folder = folders[entries];
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        const std::string path = folder->file("entries.dat");
        writeJournal(path, entries, JournalShape::AsShown);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string word = std::string(" ") + kPlantedWord + " ";
        for (int32_t n = 1; fd >= 0 && n <= entries; n += kPlantedEvery) {
            // Over characters 150 on, within the text of every entry (300 characters at least), so that
            // Find All looks for where it stands as in a person's entry; the record stays as the window
            // leaves it.
            const off_t at = static_cast<off_t>(n - 1) * store::kEntryRecordLength + 55 + 150;
            if (::pwrite(fd, word.data(), word.size(), at) != static_cast<ssize_t>(word.size())) break;
        }
        if (fd < 0 || ::close(fd) != 0) {
            std::fprintf(stderr, "cannot plant the word in %s\n", path.c_str());
            std::exit(1);
        }
    }
    return folder->path();
}

}  // namespace bench_support
