// Something that is not a plain file of its own put in the place of one of the journal's files, before
// the start or while the program runs: a link (to a file outside the folder, to nothing, to a device with
// no end), a second name (a hard link) of a file outside the folder, a named pipe, a folder or a device.
// The program names it in one message and writes nothing through it; the file a link points to keeps its
// bytes and its times. An alarm ends a test that would hang on a
// pipe, as an open that waits for a writer did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <filesystem>
#include <functional>
#include <string>

#include "journal_window/form1.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

enum class Kind { LinkOutside, DanglingLink, LinkToDevice, HardLinkOutside, Pipe, Folder, Device };

struct Intruder {
    const char* name;
    Kind kind;
    const char* reason;
};

const Intruder kIntruders[] = {
    {"LinkOutside", Kind::LinkOutside, "it is a symbolic link, not a plain file"},
    {"DanglingLink", Kind::DanglingLink, "it is a symbolic link, not a plain file"},
    {"LinkToDevZero", Kind::LinkToDevice, "it is a symbolic link, not a plain file"},
    {"HardLinkOutside", Kind::HardLinkOutside,
     "it is a second name (a hard link) of a file that has others, not a plain file"},
    {"Pipe", Kind::Pipe, "it is a named pipe, not a plain file"},
    {"Folder", Kind::Folder, "it is a folder, not a plain file"},
    {"DevZero", Kind::Device, "it is a device, not a plain file"},
};

void PrintTo(const Intruder& i, std::ostream* out) { *out << i.name; }

// A file outside the journal's folder, with its bytes and its times, to check that nothing reached it.
struct OutsideFile {
    std::string path;
    std::string bytes;
    struct stat before {};

    // The times first: reading the bytes here changes the time of the last read. `nameRemoved`: a second
    // name of the file was removed from the journal's folder, which changes its ctime (its count of
    // names) and nothing else.
    void expectUntouched(bool nameRemoved = false) const {
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (!nameRemoved) {
            EXPECT_EQ(now.st_ctim.tv_sec, before.st_ctim.tv_sec);
            EXPECT_EQ(now.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        }
        EXPECT_EQ(now.st_atim.tv_sec, before.st_atim.tv_sec);
        EXPECT_EQ(now.st_atim.tv_nsec, before.st_atim.tv_nsec);
    }
};

class PlantedFileTest : public testing_support::JournalTest, public testing::WithParamInterface<Intruder> {
protected:
    void SetUp() override {
        // A hang on a pipe ends the test program rather than the whole run's time.
        alarm(30);
        outside_.path = elsewhere_.file("diary-elsewhere.txt");
        outside_.bytes = "not the journal's to write\n";
        writeBytes(outside_.path, outside_.bytes);
        // Times well in the past, which a read or a write through a link would change.
        const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, outside_.path.c_str(), past, 0), 0);
        ASSERT_EQ(::stat(outside_.path.c_str(), &outside_.before), 0);
    }
    void TearDown() override { alarm(0); }

    // Puts the intruder under `name` in the journal's folder.
    void plant(const char* name) {
        const std::string at = folder_.file(name);
        std::filesystem::remove(at);
        switch (GetParam().kind) {
            case Kind::LinkOutside: ASSERT_EQ(::symlink(outside_.path.c_str(), at.c_str()), 0); break;
            case Kind::DanglingLink:
                ASSERT_EQ(::symlink(elsewhere_.file("nothing-here").c_str(), at.c_str()), 0);
                break;
            case Kind::LinkToDevice: ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0); break;
            case Kind::HardLinkOutside:
                ASSERT_EQ(::link(outside_.path.c_str(), at.c_str()), 0);
                // The new name is a change of the file's own (its ctime); what counts is what comes after.
                ASSERT_EQ(::stat(outside_.path.c_str(), &outside_.before), 0);
                break;
            case Kind::Pipe: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
            case Kind::Folder: ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); break;
            case Kind::Device:
                // Making a device node needs root, which the suite runs as.
                if (::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) GTEST_SKIP() << "no mknod";
                break;
        }
    }

    QString refusal(const char* name) const {
        return QStringLiteral("Wendle Journal 95 cannot open %1: %2.")
            .arg(QString::fromStdString(folder_.file(name)), QLatin1String(GetParam().reason));
    }

    void expectEndedWithOneMessage() const {
        EXPECT_TRUE(host_.scriptDone());
        EXPECT_TRUE(host_.ended());
        EXPECT_EQ(host_.exitStatus(), 1);
    }

    // The intruder stands under `name` as it was planted: no plain file of ours has taken its place.
    bool stillThere(const char* name) const {
        struct stat info {};
        if (::lstat(folder_.file(name).c_str(), &info) != 0) return false;
        return S_ISREG(info.st_mode) ? info.st_ino == outside_.before.st_ino : true;
    }

    const std::string kJournal = recordBytes("Monday", "March 02, 2026", "kept as it is", 3);
    TempFolder elsewhere_;
    OutsideFile outside_;
};

TEST_P(PlantedFileTest, AJournalThatIsNoPlainFileIsNamedAtTheStart) {
    plant("entries.dat");
    if (IsSkipped()) return;
    host_.expectMessage(refusal("entries.dat"));
    journal_window::Form1 form(host_);
    EXPECT_FALSE(form.Load());
    expectEndedWithOneMessage();
    EXPECT_TRUE(stillThere("entries.dat"));
    outside_.expectUntouched();
}

// The gate opens password.dat without waiting on a pipe and never through a link.
TEST_P(PlantedFileTest, APasswordFileThatIsNoPlainFileIsNamedAtTheStart) {
    writeJournal(kJournal);
    plant("password.dat");
    if (IsSkipped()) return;
    host_.expectMessage(refusal("password.dat"));
    journal_window::Form1 form(host_);
    EXPECT_FALSE(form.Load());
    expectEndedWithOneMessage();
    EXPECT_TRUE(stillThere("password.dat"));
    EXPECT_EQ(journal(), kJournal);
    outside_.expectUntouched();
}

// A deletion cut off after it removed the old journal leaves entries.tmp as the journal; one that is no
// plain file must not be renamed into the journal's place and written through.
TEST_P(PlantedFileTest, AScratchFileThatIsNoPlainFileIsNotTakenAsTheJournal) {
    plant("entries.tmp");
    if (IsSkipped()) return;
    host_.expectMessage(refusal("entries.tmp"));
    journal_window::Form1 form(host_);
    EXPECT_FALSE(form.Load());
    expectEndedWithOneMessage();
    EXPECT_TRUE(stillThere("entries.tmp"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journalPath())));
    outside_.expectUntouched();
}

// Set Password reads the old file's records after the first to keep them: not through a link, and
// never waiting on a pipe.
TEST_P(PlantedFileTest, SetPasswordRefusesAPasswordFilePlantedWhileTheProgramRuns) {
    writeJournal(kJournal);
    auto form = start();
    plant("password.dat");
    if (IsSkipped()) return;
    host_.expectInput(QStringLiteral("Enter new password"), QStringLiteral("Ocelot"));
    host_.expectMessage(refusal("password.dat"));
    form->findChild<QAction*>("mnuPasswordSetPassword")->trigger();
    expectEndedWithOneMessage();
    EXPECT_TRUE(stillThere("password.dat"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_.file("password.tmp"))));
    EXPECT_EQ(journal(), kJournal);
    outside_.expectUntouched();
}

// The scratch files are made afresh by each command: whatever stands under their names is removed (a link
// itself, never what it points to) and a new plain file is made in its place.
TEST_P(PlantedFileTest, ScratchNamesPlantedBeforeOrWhileTheProgramRunsAreReplacedNotWrittenThrough) {
    if (GetParam().kind == Kind::Folder) GTEST_SKIP() << "a folder is not removed: the next test";
    const std::string two =
        kJournal + recordBytes("Tuesday", "March 03, 2026", "the second, to be deleted", 4);
    writeJournal(two);
    plant("password.tmp");
    if (IsSkipped()) return;
    auto form = start();
    plant("entries.tmp");
    host_.expectInput(QStringLiteral("Enter new password"), QStringLiteral("Ocelot"));
    host_.expectMessage(
        QStringLiteral("Password set. It will be asked for the next time Wendle Journal starts."));
    form->findChild<QAction*>("mnuPasswordSetPassword")->trigger();
    host_.expectMessage(QStringLiteral("Delete this entry?"), platform::MessageAnswer::Yes);
    form->findChild<QAction*>("mnuFileDelete")->trigger();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_FALSE(host_.ended());
    EXPECT_EQ(readBytes(folder_.file("password.dat")), std::string("Ocelot") + std::string(14, ' '));
    EXPECT_EQ(journal(), kJournal);
    for (const char* name : {"password.tmp", "entries.tmp"}) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_.file(name)))) << name;
    }
    outside_.expectUntouched(GetParam().kind == Kind::HardLinkOutside);
}

// The draft is opened at its first write after the start; whatever was put under its name by then is
// named when the draft is written, and nothing is written through it. The words typed go into the journal
// itself, and the window stays open.
TEST_P(PlantedFileTest, ADraftPlantedWhileTheProgramRunsIsNamedAndNotWrittenThrough) {
    writeJournal(kJournal);
    auto form = start();
    plant("entries.draft");
    if (IsSkipped()) return;
    auto* text = form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" and more"));
    host_.expectMessage(refusal("entries.draft") +
                        QStringLiteral(" Your entry is stored; save it often until this is put right."));
    // The draft timer runs out at once.
    QTimer* draftTimer = form->findChild<QTimer*>(QStringLiteral("draftTimer"));
    QTimerEvent event(draftTimer->timerId());
    QCoreApplication::sendEvent(draftTimer, &event);
    form->waitForDraft();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_FALSE(host_.ended());
    EXPECT_TRUE(stillThere("entries.draft"));
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "kept as it is and more", 3));
    outside_.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Intruders, PlantedFileTest, testing::ValuesIn(kIntruders),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder under a scratch name cannot be removed as a file: the command says so by name and ends.
TEST(PlantedFolder, AFolderUnderAScratchNameIsNamedAndLeftAlone) {
    alarm(30);
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), recordBytes("Monday", "March 02, 2026", "kept", 3));
    ASSERT_EQ(::mkdir(folder.file("password.tmp").c_str(), 0700), 0);
    testing_support::ScriptedHost host(QString::fromStdString(folder.path()));
    journal_window::Form1 form(host);
    ASSERT_TRUE(form.Load());
    host.expectInput(QStringLiteral("Enter new password"), QStringLiteral("Ocelot"));
    host.expectMessage(QStringLiteral("Wendle Journal 95 cannot delete %1: Is a directory.")
                           .arg(QString::fromStdString(folder.file("password.tmp"))));
    form.findChild<QAction*>("mnuPasswordSetPassword")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(host.exitStatus(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("password.tmp")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("password.dat")));
    alarm(0);
}

}  // namespace
