/*
 * Makes encrypted journals for the benchmarks and opens their keys; a failed encryption or a key
 * that does not open ends the process with status 1, so no caller has to check for it.
 */
#include "bench/sealed_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "journal/conversion.h"
#include "sealed/journal_header.h"

namespace bench_support {

void makeSealedJournal(const std::string& folder, int32_t entries, JournalShape shape) {
    writeJournal(folder + "/entries.dat", entries, shape);
    const journal::EncryptOutcome outcome = journal::encryptJournal(folder, kSealedPassword);
    if (outcome.result != journal::ConversionResult::Done) {
        std::fprintf(stderr, "cannot encrypt the benchmarks' journal in %s\n", folder.c_str());
        std::exit(1);
    }
}

const std::string& sealedJournal(int32_t entries, JournalShape shape) {
    static std::map<std::pair<int32_t, JournalShape>, std::unique_ptr<testing_support::TempFolder>> folders;
    // Indexing inserts an empty pointer for a new pair, and the reference lets the code below fill
    // that slot in place. 100,000 entries AsShown and 100,000 AsKept are two pairs, so two
    // folders.
    std::unique_ptr<testing_support::TempFolder>& folder = folders[{entries, shape}];
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        makeSealedJournal(folder->path(), entries, shape);
    }
    return folder->path();
}

// Nothing is cached: each call reads the header and opens it with the password again, so a
// benchmark calling this inside its clock pays for that every time.
sealed::JournalKey sealedKey(const std::string& folder) {
    std::vector<unsigned char> bytes(sealed::kHeaderSize);
    std::ifstream file(folder + "/entries.sealed", std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    sealed::OpenedHeader opened = sealed::openWithPassword(bytes, kSealedPassword);
    if (!opened.key) {
        std::fprintf(stderr, "the benchmarks' sealed journal in %s does not open\n", folder.c_str());
        std::exit(1);
    }
    return std::move(*opened.key);
}

}  // namespace bench_support
