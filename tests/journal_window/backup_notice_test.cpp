// The launcher's word that the day's backup failed: taken from the environment once, and shown as a
// warning that names the file and the reason.
#include "journal_window/backup_notice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::ScriptedHost;
using testing_support::TempFolder;

// Taking the reason also removes it from the environment: the first call returns the text
// unchanged, then getenv finds nothing and a second call returns an empty string. A process
// started afterwards would therefore not inherit the variable.
TEST(BackupNotice, IsTakenOnceAndNotPassedOn) {
    // The last argument, 1, overwrites any value the variable already has, so the test does not
    // depend on the environment it is started in.
    ASSERT_EQ(setenv("WENDLE_JOURNAL_BACKUP_FAILED",
                     "cannot write /j/backups/2024-03-01.partial/entries.dat: "
                     "No space left on device",
                     1),
              0);
    EXPECT_EQ(
        journal_window::takeBackupFailure(),
        QStringLiteral("cannot write /j/backups/2024-03-01.partial/entries.dat: No space left on device"));
    EXPECT_EQ(getenv("WENDLE_JOURNAL_BACKUP_FAILED"), nullptr);
    EXPECT_TRUE(journal_window::takeBackupFailure().isEmpty());
}

TEST(BackupNotice, IsAWarningNamingTheFileAndTheReason) {
    TempFolder folder;
    ScriptedHost host(QString::fromStdString(folder.path()));
    // The script has to hold the expected message before the call that shows it. The reason passed
    // below appears in it unaltered, between the fixed opening and closing sentences.
    host.expectMessage(QStringLiteral(
        "Today's backup of the journal could not be made: cannot open /j/backups/2024-03-01: it is "
        "a symbolic link, not a folder. The journal opens all the same; the next start tries again."));
    journal_window::tellBackupFailure(
        host, nullptr,
        QStringLiteral("cannot open /j/backups/2024-03-01: it is a symbolic link, "
                       "not a folder"));
    EXPECT_TRUE(host.scriptDone());
    // An assertion rather than an expectation, because indexing an empty list below would be
    // undefined.
    ASSERT_EQ(host.dialogs().size(), 1u);
    EXPECT_EQ(host.dialogs()[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(host.dialogs()[0].title, QStringLiteral("Wendle Journal 95"));
}

}  // namespace
