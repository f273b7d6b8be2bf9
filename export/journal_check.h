#pragma once

#include <string>

namespace journal_export {

// --check: reads the journal's files in `folder` and prints on standard output what it finds, one line a
// finding. Repairs nothing. Returns the exit status: 0 when nothing is odd, 3 when something is. Throws
// store::StoreError for a file that cannot be read.
int checkJournal(const std::string& folder, bool showProgress);

inline constexpr int kSomethingOdd = 3;

}  // namespace journal_export
