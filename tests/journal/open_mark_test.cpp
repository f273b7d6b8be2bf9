// The mark that tells another machine sharing the folder that the journal is open here: its bytes, its
// refresh and its removal, and when a mark found at the start says the journal is open elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "journal/open_mark.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::fileExists;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

struct Folder {
    Folder() : fd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() { ::close(fd); }
    std::string markPath() const { return folder.file("entries.open"); }
    TempFolder folder;
    int fd;
};

std::string markText(const std::string& host, int64_t since, int64_t refreshed) {
    return "wendle-journal-open 1\nhost=" + host + "\nsince=" + std::to_string(since) +
           "\nrefreshed=" + std::to_string(refreshed) + "\n";
}

TEST(OpenMark, WrittenRefreshedAndRemoved) {
    Folder f;
    journal::OpenMark mark;
    mark.claim(f.fd, f.folder.path(), "desk", 1000);
    EXPECT_EQ(readBytes(f.markPath()), markText("desk", 1000, 1000));
    mark.refresh(1000 + journal::kOpenMarkRefreshSeconds);
    EXPECT_EQ(readBytes(f.markPath()), markText("desk", 1000, 1120));
    mark.release();
    EXPECT_FALSE(fileExists(f.markPath()));
    // Released once: a later release or refresh does nothing.
    mark.refresh(2000);
    EXPECT_FALSE(fileExists(f.markPath()));
}

// A sync tool may bring in another machine's mark while this program runs: the end leaves it.
TEST(OpenMark, ReleaseLeavesAnotherMachinesMark) {
    Folder f;
    journal::OpenMark mark;
    mark.claim(f.fd, f.folder.path(), "desk", 1000);
    writeBytes(f.markPath(), markText("laptop", 1100, 1100));
    mark.release();
    EXPECT_EQ(readBytes(f.markPath()), markText("laptop", 1100, 1100));
}

TEST(OpenMark, ReadsOnlyAWholeMark) {
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        std::string host;
    };
    const Case cases[] = {
        {"whole", markText("laptop", 5, 6), true, "laptop"},
        {"cut short by a crash", markText("laptop", 5, 6).substr(0, 40), false, ""},
        {"no refresh", "wendle-journal-open 1\nhost=laptop\nsince=5\n", false, ""},
        {"another program's file", "hello\nhost=laptop\nsince=5\nrefreshed=6\n", false, ""},
        {"a number that is not one", "wendle-journal-open 1\nhost=laptop\nsince=5x\nrefreshed=6\n", false,
         ""},
        {"markup and controls in the name", markText("<b>lap\ttop</b>", 5, 6), true, "<b>lap?top</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        writeBytes(f.markPath(), c.bytes);
        const std::optional<journal::OpenMarkHolder> mark = journal::readOpenMark(f.fd, f.folder.path());
        ASSERT_EQ(mark.has_value(), c.read);
        if (mark) {
            EXPECT_EQ(mark->host, c.host);
        }
    }
    Folder none;
    EXPECT_FALSE(journal::readOpenMark(none.fd, none.folder.path()));
}

TEST(OpenMark, OpenElsewhereWhileFreshFromAnotherHost) {
    constexpr int64_t kNow = 1'000'000;
    constexpr int64_t kFresh = journal::kOpenMarkFreshSeconds;
    struct Case {
        const char* name;
        const char* host;
        int64_t refreshed;
        bool elsewhere;
    };
    for (const Case& c : {Case{"just refreshed", "laptop", kNow, true},
                          Case{"at the edge of fresh", "laptop", kNow - kFresh, true},
                          Case{"stale: a crash left it", "laptop", kNow - kFresh - 1, false},
                          Case{"a clock a little ahead", "laptop", kNow + 60, true},
                          Case{"a clock far ahead", "laptop", kNow + kFresh + 1, false},
                          Case{"this machine's own, left by a crash", "desk", kNow, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journal::openElsewhere({c.host, kNow - 3600, c.refreshed}, "desk", kNow), c.elsewhere);
    }
}

}  // namespace
