// The hold on a journal folder: one holder at a time, released by the end of its holder however it ends.
#include "store/journal_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "store/store_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using store::JournalLock;
using testing_support::TempFolder;

TEST(JournalLock, OneHolderAtATimeUntilItLetsGo) {
    TempFolder folder;
    auto first = std::make_unique<JournalLock>();
    ASSERT_TRUE(first->tryLock(folder.path()));
    EXPECT_TRUE(first->tryLock(folder.path())) << "taking it again while held";
    {
        JournalLock second;
        EXPECT_FALSE(second.tryLock(folder.path()));
        EXPECT_FALSE(second.held());
    }
    // A deletion replaces entries.dat by a rename; the hold is on the folder, so it still stands.
    testing_support::writeBytes(folder.file("entries.tmp"), "new");
    std::filesystem::rename(folder.file("entries.tmp"), folder.file("entries.dat"));
    JournalLock third;
    EXPECT_FALSE(third.tryLock(folder.path()));
    first.reset();
    EXPECT_TRUE(third.tryLock(folder.path()));
}

// A holder killed outright leaves no stale lock behind.
TEST(JournalLock, ReleasedWhenItsHolderIsKilled) {
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Should this test stop early, the child goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        JournalLock held;
        const char got = held.tryLock(folder.path()) ? 'y' : 'n';
        if (write(ready[1], &got, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    ASSERT_EQ(got, 'y');
    {
        JournalLock whileHeld;
        EXPECT_FALSE(whileHeld.tryLock(folder.path()));
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    JournalLock after;
    EXPECT_TRUE(after.tryLock(folder.path()));
}

TEST(JournalLock, FolderThatIsNoFolderIsAnError) {
    TempFolder folder;
    testing_support::writeBytes(folder.file("plain"), "");
    JournalLock lock;
    try {
        lock.tryLock(folder.file("plain"));
        FAIL() << "no error";
    } catch (const store::StoreError& error) {
        EXPECT_EQ(error.file(), folder.file("plain"));
        EXPECT_EQ(error.operation(), "open the folder");
        EXPECT_EQ(error.errorNumber(), ENOTDIR);
    }
    EXPECT_FALSE(lock.held());
}

}  // namespace
