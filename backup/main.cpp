// wendle-journal-backup: the launcher's helper for the journal's backups. It makes the day's backup as the
// program starts, lists the backups and restores one; it opens no window.
//
//   wendle-journal-backup FOLDER daily DAY            the backup of DAY (YYYY-MM-DD), unless made
//   wendle-journal-backup FOLDER daily DAY beside     the same, the copy in a process of its own once
//                                                      the lock is held (the launcher's way)
//   wendle-journal-backup FOLDER list                 the backups, one a line
//   wendle-journal-backup FOLDER restore NAME TODAY   NAME in the journal's place
//   wendle-journal-backup FOLDER restore NAME TODAY even-if-zeros
//                                                      the same where its entries.dat is all zero bytes
//
// Exit status 0 when done, 1 when it failed or was refused (one line on standard error, or a few for a
// damaged backup), 2 for a wrong command line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "backup/backups.h"
#include "store/journal_files.h"
#include "store/store_error.h"

namespace {

void say(const std::string& line) { std::fprintf(stderr, "wendle-journal: %s\n", line.c_str()); }

// Right before a long copy: the helper goes on in a child of its own, which holds the journal's lock and
// the backup's mark (the descriptors are shared), and the parent ends at once, so that the launcher
// starts the program while the copy runs. The child leaves the launcher's output (which the launcher
// reads to its end) for the launcher's own standard error, given as descriptor 3, and its session, so
// that a Ctrl+C meant for the program does not cut the copy off.
void goBeside() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return;  // no process to spare: the copy is made here, and the launcher waits
    if (child > 0) _exit(0);
    setsid();
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool told = fcntl(3, F_GETFD) >= 0;
    dup2(told ? 3 : quiet, STDERR_FILENO);
    dup2(quiet, STDOUT_FILENO);
    if (told) close(3);
    if (quiet > STDERR_FILENO) close(quiet);
}

int daily(const std::string& folder, const std::string& day, bool beside) {
    if (!backup::isDayName(day)) {
        say("no backup today, the journal starts without one: WENDLE_JOURNAL_TODAY is \"" + day +
            "\", not a date YYYY-MM-DD");
        return 1;
    }
    bool began = false;
    try {
        backup::makeDailyBackup(folder, day,
                                beside ? std::function<void()>([&] {
                                    goBeside();
                                    began = true;
                                })
                                       : std::function<void()>());
        return 0;
    } catch (const store::StoreError& error) {
        // Once the copy runs beside the program, the program has started and this is said on the
        // launcher's standard error alone.
        say(std::string(began ? "no backup today: " : "no backup today, the journal starts without one: ") +
            error.what());
        return 1;
    }
}

std::string entries(int32_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

int list(const std::string& folder) {
    const std::vector<backup::BackupInfo> backups = backup::listBackups(folder);
    if (backups.empty()) {
        std::printf("No backups in %s/%s.\n", folder.c_str(), store::kBackupsName);
        return 0;
    }
    size_t width = 0;
    for (const backup::BackupInfo& b : backups) width = std::max(width, b.name.size());
    for (const backup::BackupInfo& b : backups) {
        std::string what;
        if (!b.problem.empty()) {
            what = "damaged: " + b.problem;
        } else {
            what = b.length == 0 ? "empty" : entries(b.entryCount);
            if (b.hasPassword) what += ", with a password";
            if (b.name.size() > 10) what += ", the journal as it was before a restore";
        }
        std::printf("%-*s  %s\n", static_cast<int>(width), b.name.c_str(), what.c_str());
    }
    return 0;
}

int restore(const std::string& folder, const std::string& name, const std::string& today,
            backup::ZeroBytes zeroBytes) {
    if (!backup::isDayName(today)) {
        say("WENDLE_JOURNAL_TODAY is \"" + today + "\", not a date YYYY-MM-DD. Nothing was changed.");
        return 1;
    }
    try {
        const backup::RestoreOutcome outcome = backup::restoreBackup(folder, name, today, zeroBytes);
        switch (outcome.result) {
            case backup::RestoreResult::Restored:
                std::printf("Restored the backup %s: %s.\n", name.c_str(),
                            entries(outcome.entryCount).c_str());
                if (!outcome.keptAs.empty())
                    std::printf("The journal as it was is kept as the backup %s.\n", outcome.keptAs.c_str());
                return 0;
            case backup::RestoreResult::JournalOpen:
                say("the journal in " + folder +
                    " is open in Wendle Journal; quit it (File, Exit) and restore again. Nothing was "
                    "changed.");
                return 1;
            case backup::RestoreResult::NoSuchBackup:
                say("there is no backup \"" + name + "\" in " + folder + "/" + store::kBackupsName +
                    "; wendle-journal --list-backups shows them. Nothing was changed.");
                return 1;
            case backup::RestoreResult::DamagedBackup:
                say("the backup " + name + " is damaged and was not restored. Nothing was changed.");
                for (const std::string& problem : outcome.problems) say("  " + problem);
                return 1;
            case backup::RestoreResult::OnlyZeroBytes:
                say("the backup " + name + " holds " + entries(outcome.entryCount) +
                    " of nothing but zero bytes, as a disk leaves a file whose writes never reached it; "
                    "restored, it would put blank entries in the place of your journal. Nothing was "
                    "changed. To restore it all the same: wendle-journal --restore " +
                    name + " --even-if-zeros");
                return 1;
        }
    } catch (const store::StoreError& error) {
        say("the backup " + name + " was not restored: " + error.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 3 ? argv[2] : "";
    if (argc == 4 && command == "daily") return daily(argv[1], argv[3], false);
    if (argc == 5 && command == "daily" && std::string_view(argv[4]) == "beside")
        return daily(argv[1], argv[3], true);
    if (argc == 3 && command == "list") return list(argv[1]);
    if (argc == 5 && command == "restore")
        return restore(argv[1], argv[3], argv[4], backup::ZeroBytes::Refused);
    if (argc == 6 && command == "restore" && std::string_view(argv[5]) == "even-if-zeros")
        return restore(argv[1], argv[3], argv[4], backup::ZeroBytes::Allowed);
    say("wendle-journal-backup is run by the launcher: wendle-journal --help tells how");
    return 2;
}
