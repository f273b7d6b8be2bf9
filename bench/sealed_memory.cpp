// Peak memory of the work on a sealed journal of a given number of entries: the journal is written and
// encrypted in a child process, then this process opens it with its password (Argon2id at the program's
// cost), reads the newest entry, searches it for a word found nowhere (on every core) and runs the first
// Life-Graph's walk over it, and prints its peak resident size in KiB.
//   sealed_memory ENTRIES
// scripts/bench runs it once per journal size, each in its own process, and compares the figures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/sealed_support.h"
#include "journal/journal.h"
#include "matcher/text_wildcard.h"

int main(int argc, char** argv) {
    const long entries = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (entries < 1 || entries > 300000) {
        std::fprintf(stderr, "usage: sealed_memory ENTRIES (1 to 300000)\n");
        return 2;
    }
    testing_support::TempFolder folder;
    // Made in a child, so that what writing and sealing it takes is not counted here.
    const pid_t maker = ::fork();
    if (maker < 0) {
        std::perror("sealed_memory: fork");
        return 1;
    }
    if (maker == 0) {
        bench_support::makeSealedJournal(folder.path(), static_cast<int32_t>(entries),
                                         bench_support::JournalShape::AsKept);
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sealed_memory: the journal was not made\n");
        return 1;
    }

    journal::Journal journal;
    if (!journal.lock(folder.path())) return 1;
    journal.openSealed(bench_support::sealedKey(folder.path()));
    journal::TextEntry entry;
    journal.readText(journal.entryCount(), entry);
    if (journal.findFirst(*matcher::compileTextWildcard("*rainbow*")) != 0) return 1;
    journal.walkShown(0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
