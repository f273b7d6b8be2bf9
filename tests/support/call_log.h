#pragma once

#include <string>
#include <vector>

#include "tests/support/fault_injection.h"

namespace testing_support {

// Passes every call of the store's table on to the real one and writes down what it did to which file,
// by the file's name: "pread entries.dat @6057", "pwrite entries.redo @0", "fdatasync entries.dat",
// "fsync <folder>", "open entries.redo", "ftruncate entries.dat 6057", "unlink entries.redo" ... Reads of
// a length and closes are left out, as they change nothing. One log at a time: the log is shared.
class CallLog {
public:
    // `folder`, where given, is logged as "<folder>".
    explicit CallLog(const std::string& folder = {});
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // Puts a line of the test's own into the log, such as where a message box opened.
    static void note(const std::string& line);
    // The log so far, and forgets it.
    std::vector<std::string> take();

private:
    ScopedSysCalls restore_;
};

}  // namespace testing_support
