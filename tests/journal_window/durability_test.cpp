// Every command that changes the journal has it on the disk before it says so or moves on; a step that
// changes nothing writes nothing; a full disk leaves the journal as it was; a write cut off is finished
// at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal_window/form1.h"
#include "store/entry_file.h"
#include "store/store_error.h"
#include "tests/support/call_log.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::CallLog;
using testing_support::fileExists;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::writeBytes;

// Puts each message box and the end of the program into the log of the store's calls.
class LoggingHost : public testing_support::ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon,
                                       platform::MessageButtons buttons) override {
        CallLog::note("message " + text.toStdString());
        return ScriptedHost::messageBox(parent, text, title, icon, buttons);
    }
    void endProgram() override {
        CallLog::note("end");
        ScriptedHost::endProgram();
    }
};

const std::string kJournal = recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                             recordBytes("Tuesday", "March 03, 2026", "Entry 2", 2);

class DurabilityTest : public testing::Test {
protected:
    std::string journalPath() const { return folder_.file("entries.dat"); }

    std::unique_ptr<Form1> start() {
        auto form = std::make_unique<Form1>(host_);
        EXPECT_TRUE(form->Load());
        return form;
    }

    static void click(Form1& form, const char* name) {
        QTest::mouseClick(form.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    static void type(Form1& form, const QString& text) {
        auto* box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }

    testing_support::TempFolder folder_;
    LoggingHost host_{QString::fromStdString(folder_.path())};
};

// --- The order of the calls. ---

struct CommandCase {
    const char* name;
    bool typed;           // " typed" goes into entry 2 first
    const char* command;  // clicked on entry 2
    const char* message;  // the message box it opens, if any
    std::vector<std::string> calls;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

// The store of entry 2 after typing: the first write of the run, so the redo file is created and the
// folder flushed once. The journal is flushed before anything else happens.
const std::vector<std::string> kStoreEntry2 = {
    "pread entries.dat @6057",  "open entries.redo",     "pwrite entries.redo @0",
    "fdatasync entries.redo",   "open <folder>",         "fsync <folder>",
    "pwrite entries.dat @6057", "fdatasync entries.dat", "pwrite entries.redo @0",
};

std::vector<std::string> then(std::vector<std::string> calls, std::initializer_list<std::string> more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

std::vector<CommandCase> commandCases() {
    return {
        {"Save", true, "cmdSave", "Entry Saved", then(kStoreEntry2, {"message Entry Saved"})},
        {"Exit", true, "cmdExit", nullptr, then(kStoreEntry2, {"end"})},
        // Entry 1 is then read, shown and written back unchanged: a read to compare, no write.
        {"PreviousAfterTyping", true, "cmdPrevious", nullptr,
         then(kStoreEntry2, {"pread entries.dat @0", "pread entries.dat @0"})},
        {"NewEntry", true, "cmdAdd", nullptr,
         then(kStoreEntry2,
              {"pread entries.dat @12114", "open entries.redo", "pwrite entries.redo @0",
               "fdatasync entries.redo", "pwrite entries.dat @12114", "fdatasync entries.dat",
               "pwrite entries.redo @0", "pread entries.dat @12114", "pread entries.dat @12114"})},
        {"NewEntryWithNothingTyped",
         false,
         "cmdAdd",
         nullptr,
         {"pread entries.dat @6057", "pread entries.dat @12114", "open entries.redo",
          "pwrite entries.redo @0", "fdatasync entries.redo", "open <folder>", "fsync <folder>",
          "pwrite entries.dat @12114", "fdatasync entries.dat", "pwrite entries.redo @0",
          "pread entries.dat @12114", "pread entries.dat @12114"}},
        {"PreviousWithNothingTyped",
         false,
         "cmdPrevious",
         nullptr,
         {"pread entries.dat @6057", "pread entries.dat @0", "pread entries.dat @0"}},
        {"ExitWithNothingTyped", false, "cmdExit", nullptr, {"pread entries.dat @6057", "end"}},
    };
}

class CommandCalls : public DurabilityTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandCalls, FlushTheJournalBeforeTheMessageOrTheNextStep) {
    const CommandCase& c = GetParam();
    writeBytes(journalPath(), kJournal);
    auto form = start();
    if (c.typed) type(*form, QStringLiteral(" typed"));
    if (c.message) host_.expectMessage(QString::fromLatin1(c.message));
    {
        CallLog log(folder_.path());
        click(*form, c.command);
        EXPECT_EQ(log.take(), c.calls);
    }
    EXPECT_TRUE(host_.scriptDone());
    // Whatever was stored is on the disk: the next start finds it.
    const std::string stored = readBytes(journalPath());
    EXPECT_EQ(stored.substr(6057 + 55, 13), c.typed ? "Entry 2 typed" : "Entry 2      ");
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandCalls, testing::ValuesIn(commandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Walking the journal without typing reads and compares, and writes nothing at all.
TEST_F(DurabilityTest, WalkingTheJournalWritesNothing) {
    std::string journal;
    for (int n = 1; n <= 5; ++n)
        journal += recordBytes("Friday", "March 06, 2026", "Entry " + std::to_string(n), 3);
    writeBytes(journalPath(), journal);
    auto form = start();
    CallLog log(folder_.path());
    for (int step = 0; step < 4; ++step) click(*form, "cmdPrevious");
    for (int step = 0; step < 4; ++step) click(*form, "cmdNext");
    for (const std::string& call : log.take()) EXPECT_EQ(call.rfind("pread entries.dat @", 0), 0u) << call;
    EXPECT_EQ(readBytes(journalPath()), journal);
    EXPECT_FALSE(fileExists(folder_.file("entries.redo")));
}

// Life-Graph writes back every record it changes, the last entry's too, as one block: the redo record and
// its flush, the records, one flush of the journal. Showing the last entry then finds it stored already.
TEST_F(DurabilityTest, LifeGraphWritesEveryChangeWithTwoFlushes) {
    std::string journal;
    for (int n = 1; n <= 300; ++n)
        journal += recordBytes("Friday", "March 06, 2026", "Entry " + std::to_string(n), n % 3 == 0 ? 0 : 4);
    journal += recordBytes("Friday", "March 06, 2026", "  the last, unrated", 0);
    writeBytes(journalPath(), journal);
    auto form = start();
    {
        CallLog log(folder_.path());
        click(*form, "cmdLifeGraph");
        std::vector<std::string> flushes;
        for (const std::string& call : log.take()) {
            if (call.rfind("fdatasync ", 0) == 0) flushes.push_back(call);
        }
        EXPECT_EQ(flushes, (std::vector<std::string>{"fdatasync entries.redo", "fdatasync entries.dat"}));
    }
    const std::string stored = readBytes(journalPath());
    ASSERT_EQ(stored.size(), journal.size());
    for (int n : {3, 300, 301}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(stored[static_cast<size_t>(n) * 6057 - 2], 4);  // the rating carried into the unrated day
    }
    EXPECT_EQ(stored.substr(300 * 6057 + 55, 16), "the last, unrate");
}

// --- A full disk on New Entry. ---

// No room for the redo file, and room for 1,648 bytes of the journal.
size_t gRoom = 0;
std::string nameOfFd(int fd) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename().string();
}
ssize_t fullDiskPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const std::string name = nameOfFd(fd);
    const size_t room = name == "entries.dat" ? gRoom : 0;
    if (room == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t put = store::realSysCalls().pwrite(fd, buffer, std::min(count, room), offset);
    if (put > 0 && name == "entries.dat") gRoom -= static_cast<size_t>(put);
    return put;
}

void expectFullDiskMessage(Form1& form, LoggingHost& host, const std::string& journal) {
    EXPECT_TRUE(host.scriptDone());
    EXPECT_TRUE(host.ended());
    EXPECT_TRUE(form.hasEnded());
    ASSERT_EQ(host.dialogs().size(), 1u);
    EXPECT_EQ(host.dialogs()[0].icon, platform::MessageIcon::Critical);
    EXPECT_EQ(host.dialogs()[0].text,
              QStringLiteral("Wendle Journal 95 cannot write %1: No space left on device.")
                  .arg(QString::fromStdString(journal)));
}

TEST_F(DurabilityTest, NewEntryOnAFullDiskLeavesTheJournalAsItWas) {
    writeBytes(journalPath(), kJournal);
    auto form = start();
    host_.expectMessage(QStringLiteral("Wendle Journal 95 cannot write %1: No space left on device.")
                            .arg(QString::fromStdString(journalPath())));
    {
        testing_support::ScopedSysCalls restore;
        gRoom = 1648;
        store::sysCalls().pwrite = fullDiskPwrite;
        click(*form, "cmdAdd");
        EXPECT_EQ(gRoom, 0u) << "the append was not cut off part way";
    }
    expectFullDiskMessage(*form, host_, journalPath());
    EXPECT_EQ(readBytes(journalPath()), kJournal);
    EXPECT_FALSE(fileExists(folder_.file("entries.redo")));
    EXPECT_FALSE(fileExists(folder_.file("entries.tmp")));
}

// The same on a real full disk: a small memory file system, where the program may mount one.
TEST_F(DurabilityTest, NewEntryOnAFullFileSystemLeavesTheJournalAsItWas) {
    const std::string disk = folder_.file("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string journal = disk + "/entries.dat";
    writeBytes(journal, kJournal);
    // Fill the disk, then give back one page: room for neither a redo record nor a whole record.
    {
        const std::string filler = disk + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string page(4096, 'f');
        off_t length = 0;
        while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) length += 4096;
        ASSERT_EQ(::ftruncate(fd, length - 4096), 0);
        ::close(fd);
    }

    LoggingHost host{QString::fromStdString(disk)};
    host.expectMessage(QStringLiteral("Wendle Journal 95 cannot write %1: No space left on device.")
                           .arg(QString::fromStdString(journal)));
    {
        Form1 form(host);
        ASSERT_TRUE(form.Load());
        click(form, "cmdAdd");
        expectFullDiskMessage(form, host, journal);
    }
    EXPECT_EQ(readBytes(journal), kJournal);
    EXPECT_FALSE(fileExists(disk + "/entries.redo"));
    EXPECT_FALSE(fileExists(disk + "/entries.tmp"));
}

// --- Typing on a real full disk. ---

// A small memory file system under the test's folder, filled to its last page; room() gives the room
// back. Skips the test where no file system can be mounted (the suite runs as root).
class FullDisk {
public:
    explicit FullDisk(const std::string& at) : path_(at) {
        mounted_ = ::mkdir(at.c_str(), 0700) == 0 &&
                   ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    std::string file(const char* name) const { return path_ + "/" + name; }
    void fill() {
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const std::string page(4096, 'f');
        while (::write(fd, page.data(), page.size()) > 0) {
        }
        ::close(fd);
    }
    void room() { ::unlink(file("filler").c_str()); }

private:
    std::string path_;
    bool mounted_ = false;
};

void typeAndWriteDraft(Form1& form, const QString& text) {
    auto* box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, text);
    QTimer* timer = form.findChild<QTimer*>(QStringLiteral("draftTimer"));
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    form.waitForDraft();
}

// Typing on a full disk: the draft cannot be written, the words go into the journal in place, the
// window stays open and says so once; with room again it says so, and Exit stores every word typed.
TEST_F(DurabilityTest, TypingOnAFullDiskKeepsEveryWordInTheJournal) {
    FullDisk disk(folder_.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    writeBytes(disk.file("entries.dat"), kJournal);
    LoggingHost host{QString::fromStdString(disk.file(""))};
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    disk.fill();

    host.expectMessage(
        QStringLiteral("The disk is full. Your entry is stored; free some space to go on writing safely."));
    typeAndWriteDraft(form, QStringLiteral(" written"));
    typeAndWriteDraft(form, QStringLiteral(" on a full"));
    typeAndWriteDraft(form, QStringLiteral(" disk"));
    EXPECT_TRUE(host.scriptDone());
    EXPECT_FALSE(host.ended());
    EXPECT_EQ(readBytes(disk.file("entries.dat")),
              recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                  recordBytes("Tuesday", "March 03, 2026", "Entry 2 written on a full disk", 2));

    disk.room();
    host.expectMessage(QStringLiteral("What you type is kept safely again."));
    typeAndWriteDraft(form, QStringLiteral(", and more"));
    EXPECT_TRUE(host.scriptDone());
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    EXPECT_EQ(host.exitStatus(), 0);
    EXPECT_EQ(readBytes(disk.file("entries.dat")),
              recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                  recordBytes("Tuesday", "March 03, 2026", "Entry 2 written on a full disk, and more", 2));
}

// A draft that has once had room keeps its room: on a disk filled since, it is still written in place,
// and the next start after the program went without storing brings back what it held.
TEST_F(DurabilityTest, TheNextStartAfterAKillOnAFullDiskBringsBackTheDraft) {
    FullDisk disk(folder_.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    writeBytes(disk.file("entries.dat"), kJournal);
    LoggingHost host{QString::fromStdString(disk.file(""))};
    {
        Form1 form(host);
        ASSERT_TRUE(form.Load());
        typeAndWriteDraft(form, QStringLiteral(" one"));
        typeAndWriteDraft(form, QStringLiteral(" two"));
        disk.fill();
        typeAndWriteDraft(form, QStringLiteral(" three"));
        typeAndWriteDraft(form, QStringLiteral(" four"));
        EXPECT_TRUE(host.scriptDone());
        EXPECT_EQ(readBytes(disk.file("entries.dat")), kJournal);
    }  // gone without a store
    host.expectMessage(
        QStringLiteral("What was typed into entry 2 (Tuesday, March 03, 2026) before Wendle Journal 95 "
                       "last ended was not saved then. It has been kept."));
    Form1 next(host);
    ASSERT_TRUE(next.Load());
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(readBytes(disk.file("entries.dat")),
              recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                  recordBytes("Tuesday", "March 03, 2026", "Entry 2 one two three four", 2));
}

// --- A write cut off, finished at the next start. ---

ssize_t failJournalPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (nameOfFd(fd) == "entries.dat") {
        errno = EIO;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}
int failFtruncate(int, off_t) {
    errno = EIO;
    return -1;
}

// An append whose write failed and whose cut back failed too keeps its redo record: the next start adds
// the record whole before it counts the entries, and shows it.
TEST_F(DurabilityTest, TheNextStartFinishesAnAppendThatWasCutOff) {
    writeBytes(journalPath(), kJournal);
    const std::string added = recordBytes("Thursday", "March 05, 2026", "Written just before the crash", 4);
    {
        store::EntryFile file = store::OpenEntryFile(journalPath());
        testing_support::ScopedSysCalls restore;
        store::sysCalls().pwrite = failJournalPwrite;
        store::sysCalls().ftruncate = failFtruncate;
        store::EntryBytes bytes;
        std::copy(added.begin(), added.end(), bytes.begin());
        EXPECT_THROW(store::WriteEntryRecord(file, 3, store::decodeEntryRecord(bytes)), store::StoreError);
    }
    ASSERT_EQ(readBytes(journalPath()), kJournal);
    ASSERT_TRUE(fileExists(folder_.file("entries.redo")));

    auto form = start();
    EXPECT_EQ(form->entryCount(), 3);
    EXPECT_EQ(form->currentEntry(), 3);
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->toPlainText(),
              QStringLiteral("Written just before the crash"));
    EXPECT_EQ(readBytes(journalPath()), kJournal + added);
    EXPECT_FALSE(fileExists(folder_.file("entries.redo")));
}

}  // namespace
