/*
 * Drives the password gate and the commands that set or disable a password into failure, and
 * checks what a thrown StoreError reports and what stays behind. Each case of the table puts a
 * password file, a directory or nothing in a fresh folder, replaces at most one entry of the
 * shared system call table, and runs one command with scripted answers. The error must name the
 * operation and the path; afterwards no descriptor may be left open, no scratch file may remain,
 * and the host must not have been ended.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "password/password_commands.h"
#include "password/password_gate.h"
#include "store/store_error.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// The iterator's own descriptor on the directory is counted too. It adds the same one to each
// count, so two counts can be compared but a single one means little.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// What a broken system call returns.
int fail(int error) {
    // The callers' error handling sees what a real failing call gives: -1 with errno set.
    errno = error;
    return -1;
}

enum class Before { Password, Directory, Nothing };
enum class Command { Gate, SetPassword, SetEmptyPassword, DisablePassword };

struct FailureCase {
    const char* name;
    Before before;
    Command command;
    void (*breakCall)(store::SysCalls&);  // makes one call of the table fail; null: none
    const char* operation;
    const char* names = "password.dat";  // the file the error names; "": the folder
};

// GoogleTest finds this by the argument's namespace and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

void run(Command command, ScriptedHost& host, password::PasswordState& state) {
    switch (command) {
        case Command::Gate:
            // Equal to the stored "Zebra7" apart from letter case, so the gate has no wrong
            // password to report and no message needs scripting.
            host.expectInput(QStringLiteral("Enter password:"), "zebra7");
            (void)password::PasswordGate(host, nullptr, state);
            break;
        case Command::SetPassword:
            host.expectInput(QStringLiteral("Enter new password"), "Ocelot");
            password::SetPassword(host, nullptr, state, /*confirm=*/true);
            break;
        case Command::SetEmptyPassword:
            host.expectInput(QStringLiteral("Enter new password"), "");
            host.expectMessage(QStringLiteral("Password not set!"));
            password::SetPassword(host, nullptr, state, /*confirm=*/true);
            break;
        case Command::DisablePassword:
            password::DisablePassword(host, nullptr, host.folder().toStdString());
            break;
    }
}

class PasswordFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PasswordFailureTest, ThrowsNamingTheFileAndLeaksNoDescriptor) {
    const FailureCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder.file("password.dat");
    // Six letters and fourteen spaces make one whole 20-byte record.
    if (c.before == Before::Password) writeBytes(file, "Zebra7              ");
    if (c.before == Before::Directory) std::filesystem::create_directory(file);
    ScriptedHost host(QString::fromStdString(folder.path()));
    password::PasswordState state;
    // Counted before any call is broken, as the baseline for the count after the failure.
    const int descriptors = openDescriptors();

    try {
        // Must come before the replacement below. Its scope ends with the try block, also when an
        // exception leaves it, so the checks further down run on the real calls.
        ScopedSysCalls restore;
        if (c.breakCall) c.breakCall(store::sysCalls());
        run(c.command, host, state);
        // Reached only if the command returned normally; it records a failure and the checks below
        // still run.
        ADD_FAILURE() << "no error";
    } catch (const store::StoreError& e) {
        // An empty name stands for the folder itself, as when flushing the folder fails after a
        // delete.
        EXPECT_EQ(e.file(), *c.names ? folder.file(c.names) : folder.path());
        EXPECT_EQ(e.operation(), c.operation);
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_FALSE(state.PasswordFileNo.isOpen());
    // Ending is the window's business once it has shown the error.
    EXPECT_FALSE(host.ended());
    // A failed set leaves no scratch file and the old password.dat as it was.
    EXPECT_FALSE(fileExists(folder.file("password.tmp")));
    if (c.before == Before::Password && c.command == Command::SetPassword) {
        EXPECT_EQ(readBytes(file), "Zebra7              ");
    }
}

// A replaced call fails every time it is used, so a row expects the error of the first step that
// cannot go on without it. Steps on the old file name password.dat, those on the new bytes
// password.tmp. The rows with a null function rely on the directory alone to make the open fail.
const FailureCase kFailureCases[] = {
    {"GateOnADirectory", Before::Directory, Command::Gate, nullptr, "open"},
    // The open looks at what the file is before anything is read: that is the first fstat to fail.
    {"GateCannotReadTheLength", Before::Password, Command::Gate,
     [](store::SysCalls& t) { t.fstat = [](int, struct stat*) { return fail(EIO); }; }, "open"},
    {"GateCannotReadARecord", Before::Password, Command::Gate,
     [](store::SysCalls& t) { t.pread = [](int, void*, size_t, off_t) -> ssize_t { return fail(EIO); }; },
     "read"},
    {"GateCannotClose", Before::Password, Command::Gate,
     [](store::SysCalls& t) {
         // The real close has to run, or the descriptor count would come out too high. It runs
         // before errno is set, so it cannot overwrite the EIO.
         t.close = [](int fd) {
             store::realSysCalls().close(fd);  // released all the same, as on Linux
             return fail(EIO);
         };
     },
     "close"},
    {"SetCannotCreate", Before::Nothing, Command::SetPassword,
     [](store::SysCalls& t) { t.open = [](const char*, int, mode_t) { return fail(EACCES); }; }, "create",
     "password.tmp"},
    {"SetCannotReadTheOldLength", Before::Password, Command::SetPassword,
     [](store::SysCalls& t) { t.fstat = [](int, struct stat*) { return fail(EIO); }; }, "open"},
    {"SetOnADirectory", Before::Directory, Command::SetPassword, nullptr, "open"},
    {"SetCannotWrite", Before::Password, Command::SetPassword,
     [](store::SysCalls& t) {
         // The return type is spelled out because fail returns int, and a lambda returning int
         // does not convert to a function pointer returning ssize_t.
         t.pwrite = [](int, const void*, size_t, off_t) -> ssize_t { return fail(ENOSPC); };
     },
     "write", "password.tmp"},
    {"SetCannotFlush", Before::Password, Command::SetPassword,
     [](store::SysCalls& t) { t.fsync = [](int) { return fail(EIO); }; }, "flush", "password.tmp"},
    {"SetCannotRename", Before::Password, Command::SetPassword,
     [](store::SysCalls& t) { t.rename = [](const char*, const char*) { return fail(EACCES); }; }, "rename",
     "password.tmp"},
    {"SetCannotClose", Before::Password, Command::SetPassword,
     [](store::SysCalls& t) {
         t.close = [](int fd) {
             store::realSysCalls().close(fd);  // released all the same, as on Linux
             return fail(EIO);
         };
     },
     "close", "password.tmp"},
    {"EmptySetCannotDelete", Before::Password, Command::SetEmptyPassword,
     [](store::SysCalls& t) { t.unlink = [](const char*) { return fail(EACCES); }; }, "delete"},
    {"DisableCannotDelete", Before::Password, Command::DisablePassword,
     [](store::SysCalls& t) { t.unlink = [](const char*) { return fail(EACCES); }; }, "delete"},
    {"DisableCannotFlushTheFolder", Before::Password, Command::DisablePassword,
     [](store::SysCalls& t) { t.fsync = [](int) { return fail(EIO); }; }, "flush", ""},
};

INSTANTIATE_TEST_SUITE_P(Failures, PasswordFailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             // GoogleTest needs these names distinct and made of letters, digits
                             // or underscores, which a new row must respect.
                             return std::string(info.param.name);
                         });

}  // namespace
