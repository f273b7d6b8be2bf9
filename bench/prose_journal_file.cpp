// Writes a person's journal (tests/support/prose_journal.h, as it is kept) of a given number of entries to
// a file and flushes it, for the benchmark scripts that work the real program from outside.
//   prose_journal_file PATH ENTRIES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/prose_journal.h"

int main(int argc, char** argv) {
    const long entries = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (entries < 1 || entries > 1000000) {
        std::fprintf(stderr, "usage: prose_journal_file PATH ENTRIES (1 to 1000000)\n");
        return 2;
    }
    const std::string path = argv[1];
    testing_support::writeProseJournal(path, static_cast<int32_t>(entries));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    ::close(fd);
    return 0;
}
