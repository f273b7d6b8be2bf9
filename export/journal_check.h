#pragma once

#include <string>

namespace journal_export {

// --check: reads the journal's files in `folder` and prints on standard output what it finds, one line a
// finding. Repairs nothing. Returns the exit status: 0 when nothing is odd, 3 when something is, 1 where
// the password given for an encrypted journal is not its own. Throws store::StoreError for a file that
// cannot be read.
//
// An encrypted journal is reported without its password: its format, version, entries and whether its
// header is whole. With `password` the seal of every record is checked too, each damaged one named.
int checkJournal(const std::string& folder, bool showProgress, const std::string* password = nullptr);

inline constexpr int kSomethingOdd = 3;

}  // namespace journal_export
