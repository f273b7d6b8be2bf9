// wendle-journal-export: writes every entry of a journal to standard output or a file, as Markdown, plain
// text, JSON, CSV, an HTML page or a PDF, or checks the journal's files (--check). It only ever reads the
// journal's folder: it creates nothing there, changes no byte and takes no lock, so it is safe beside a
// running program.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "export/formats.h"
#include "export/journal_check.h"
#include "export/journal_reader.h"
#include "export/output.h"
#include "export/password_check.h"
#include "export/progress.h"
#include "export/sealed_journal.h"
#include "journal/entry_walk.h"
#include "journal/journal.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"
#include "store/store_error.h"

namespace journal_export {
namespace {

constexpr char kProgram[] = "wendle-journal-export";

// Exit statuses: also in the man page.
constexpr int kFailed = 1;
// Status 3 is taken as well, by kSomethingOdd, which run passes on from checkJournal.
constexpr int kBadUsage = 2;

constexpr char kUsage[] =
    "Usage: wendle-journal-export [OPTION]...\n"
    "Writes every entry of a Wendle Journal, in order, to standard output or a file.\n"
    "\n"
    "  --folder DIR       the journal's folder (default: the launcher's,\n"
    "                     ${XDG_DATA_HOME:-$HOME/.local/share}/wendle-journal)\n"
    "  -o, --output FILE  write to FILE instead of standard output\n"
    "  --format FORMAT    markdown (the default), text, json, csv, html or pdf\n"
    "  --paper PAPER      the PDF's paper: a4 or letter (default: the locale's, LC_PAPER)\n"
    "  --password-stdin   read the journal's password from the first line of standard input\n"
    "                     instead of asking for it on the terminal; with --check on an\n"
    "                     encrypted journal, check the seal of every entry with it\n"
    "  --check            report what the journal's files hold and anything odd; export nothing\n"
    "  -q, --quiet        show no progress bar\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "The journal is only read: nothing in its folder is created or changed. Exit status: 0 done,\n"
    "1 failed (a file that cannot be read, a wrong password), 2 wrong usage, 3 --check found something odd.\n"
    "See wendle-journal-export(1).\n";

// WENDLE_VERSION must be a macro that expands to a string literal, since it is joined to its
// neighbours at compile time.
constexpr char kVersion[] =
    "wendle-journal-export (Wendle Journal) " WENDLE_VERSION
    "\n"
    "Copyright (c) 2026 the Wendle Journal developers\n"
    "This is free software under the MIT licence: you may use, change and pass it on.\n"
    "There is no warranty.\n";

struct Options {
    std::string folder;
    std::string output;
    Format format = Format::Markdown;
    std::optional<Paper> paper;
    bool passwordFromStdin = false;
    bool check = false;
    bool quiet = false;
};

// Messages go to standard error so that they cannot mix with an export on standard output.
void say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); }

[[noreturn]] void usageError(const std::string& line) {
    say(line + "; see --help");
    std::exit(kBadUsage);
}

Options parseArguments(int argc, char** argv) {
    Options options;
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 >= argc) usageError("option " + std::string(arg) + " needs a value");
            return argv[++i];
        };
        auto noValue = [&] {
            if (inlineValue) usageError("option " + std::string(arg) + " takes no value");
        };
        if (arg == "--folder") {
            options.folder = value();
            folderGiven = true;
            if (options.folder.empty()) usageError("--folder needs a folder");
        } else if (arg == "-o" || arg == "--output") {
            options.output = value();
            if (options.output.empty()) usageError("--output needs a file name");
        } else if (arg == "--format") {
            const std::string name = value();
            const std::optional<Format> format = formatNamed(name);
            if (!format)
                usageError("unknown format \"" + name + "\" (markdown, text, json, csv, html or pdf)");
            options.format = *format;
        } else if (arg == "--paper") {
            const std::string name = value();
            if (name == "a4" || name == "A4") {
                options.paper = Paper::A4;
            } else if (name == "letter" || name == "Letter") {
                options.paper = Paper::Letter;
            } else {
                usageError("unknown paper \"" + name + "\" (a4 or letter)");
            }
        } else if (arg == "--password-stdin") {
            noValue();
            options.passwordFromStdin = true;
        } else if (arg == "--check") {
            noValue();
            options.check = true;
        } else if (arg == "-q" || arg == "--quiet") {
            noValue();
            options.quiet = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::fputs(kVersion, stdout);
            std::exit(0);
        } else {
            usageError("unknown argument \"" + std::string(argv[i]) + "\"");
        }
    }
    if (options.paper && options.format != Format::Pdf) usageError("--paper is for --format pdf");
    if (!folderGiven) {
        // The launcher's folder, by the same rule: a relative XDG_DATA_HOME is no data folder at all.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (dataHome != nullptr && dataHome[0] == '/') {
            options.folder = std::string(dataHome) + "/wendle-journal";
        } else if (home != nullptr && home[0] == '/') {
            options.folder = std::string(home) + "/.local/share/wendle-journal";
        } else {
            say("HOME is not set to a folder; give the journal's folder with --folder");
            std::exit(kFailed);
        }
    }
    return options;
}

// The paper of the locale's LC_PAPER: Letter where it is 216 by 279 mm (the United States, Canada and a
// few more), A4 elsewhere and wherever the locale does not say. Only that category is taken from the
// environment: the messages and everything else stay as they are.
Paper localePaper() {
    if (std::setlocale(LC_PAPER, "") == nullptr) return Paper::A4;
    // glibc gives these two numbers (in millimetres) in the place of the string's pointer.
    const auto width = static_cast<unsigned>(reinterpret_cast<uintptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height = static_cast<unsigned>(reinterpret_cast<uintptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    return width == 216 && height == 279 ? Paper::Letter : Paper::A4;
}

// Whether the program has the journal open: it holds an exclusive flock on the folder for as long as its
// journal window runs. A shared lock asked for without waiting, and given back at once, tells without
// ever blocking either side.
bool openInProgram(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened counts as not in use; the answer only decides whether a
    // notice is printed.
    if (fd < 0) return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else {
        // Only EWOULDBLOCK means that someone else holds a conflicting lock. Any other failure,
        // such as a file system without flock, counts as not held.
        held = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return held;
}

// Inode numbers repeat across devices, so both have to match. Comparing them sees through symbolic
// links and different spellings of one folder.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An output that would land on one of the journal's own files is refused: the export must leave them be.
void refuseJournalAsOutput(const std::string& output, const std::string& folder) {
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) return;
    const size_t slash = output.rfind('/');
    const std::string outputFolder = slash == std::string::npos ? "."
                                     : slash == 0               ? "/"
                                                                : output.substr(0, slash);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    struct stat outputFolderInfo {};
    if (::stat(outputFolder.c_str(), &outputFolderInfo) != 0 || !sameFile(folderInfo, outputFolderInfo))
        return;
    for (const char* own :
         {store::kJournalName, store::kScratchName, store::kRedoName, store::kPasswordName,
          store::kPasswordScratchName, store::kSealedName, store::kSealedRedoName, store::kSealedScratchName,
          store::kSealedPartialName, store::kJournalPartialName, store::kPasswordPartialName}) {
        if (name == own) {
            say("will not write over the journal's own file " + output);
            std::exit(kFailed);
        }
    }
}

// Where an export goes, once the journal is known and its password (if any) was right: the file named, or
// standard output. A journal the program has open is told of first, since what it holds unsaved is left
// out, and an output that is one of the journal's own files is refused.
Output& openExportOutput(const Options& options, std::optional<Output>& target) {
    if (openInProgram(options.folder)) {
        say("the journal is open in Wendle Journal; text typed there and not yet stored is not in this "
            "export");
    }
    if (options.output.empty()) return target.emplace();
    refuseJournalAsOutput(options.output, options.folder);
    return target.emplace(options.output);
}

// The password: from standard input where asked, or on the terminal. False, said, where none is given.
bool askPassword(const Options& options, std::string& answer, const char* nothingDone) {
    if (options.passwordFromStdin) {
        readPasswordLine(STDIN_FILENO, answer);
    } else if (!askPasswordOnTerminal(answer)) {
        say("this journal has a password, and there is no terminal to ask for it on; give it on "
            "standard input with --password-stdin");
        return false;
    }
    if (answer.empty()) {
        say(std::string("no password given; ") + nothingDone);
        return false;
    }
    return true;
}

// "2, 5 and 9" of the entries named, the first 20 of them.
std::string entryList(const std::vector<int32_t>& entries) {
    std::string list;
    const size_t shown = std::min<size_t>(entries.size(), 20);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0) list += i + 1 == entries.size() ? " and " : ", ";
        list += std::to_string(entries[i]);
    }
    if (entries.size() > shown) list += " and " + std::to_string(entries.size() - shown) + " more";
    return list;
}

// The export of the encrypted journal: its password opens the key, each record is opened as it is read,
// and the texts go out as the UTF-8 they are. Nothing of an entry is written but to the output.
int exportSealed(const Options& options, const std::string& path) {
    // Nothing of the key or the entries may land in a core dump, nor be read by a debugger attached
    // without root, while they are in memory.
    journal::forbidCoreDumps();
    SealedJournal journal;
    openSealedJournal(journal, path);
    switch (journal.status) {
        case sealed::HeaderStatus::Opened: break;
        case sealed::HeaderStatus::UnknownVersion:
            say(path + " is an encrypted journal of a later version (" +
                std::to_string(journal.version.value_or(0)) + "), which this export cannot read");
            return kFailed;
        case sealed::HeaderStatus::NotSealed: say(path + " is not an encrypted journal"); return kFailed;
        case sealed::HeaderStatus::Truncated:
            say(path + " is cut short inside its header; nothing can be read from it");
            return kFailed;
        default: say("the header of " + path + " is damaged; nothing can be read from it"); return kFailed;
    }
    std::string answer;
    if (!askPassword(options, answer, "nothing was exported")) return kFailed;
    const sealed::OpenedHeader opened = unlockSealedJournal(journal, answer);
    forget(answer);
    if (!opened.key) {
        say("wrong password; nothing was exported");
        return kFailed;
    }
    std::optional<Output> target;
    Output& out = openExportOutput(options, target);

    const std::unique_ptr<EntryWriter> writer =
        makeWriter(options.format, TextBytes::Utf8, options.paper ? *options.paper : localePaper());
    Progress progress(journal.entryCount, !options.quiet);
    SealedEntryWalk records(journal, *opened.key);
    journal::EntryView entry;
    std::vector<int32_t> damaged;
    writer->begin(out);
    bool first = true;
    bool isDamaged = false;
    while (records.next(entry, isDamaged)) {
        if (isDamaged) {
            damaged.push_back(entry.number);
        } else {
            writer->entry(out, entry, first);
            first = false;
            out.flushIfFull();
        }
        progress.update(entry.number);
    }
    writer->end(out);
    progress.finish();
    out.finish();
    if (damaged.empty()) return 0;
    // The rest is exported; a damaged entry is named, so that a script does not take the export for whole.
    say(std::string(damaged.size() == 1 ? "entry " : "entries ") + entryList(damaged) +
        (damaged.size() == 1 ? " is" : " are") +
        " damaged and could not be opened, and so left out; every other entry was exported");
    return kFailed;
}

int run(const Options& options) {
    struct stat folderInfo {};
    if (::stat(options.folder.c_str(), &folderInfo) != 0) {
        // Before the message's strings are built, which may change errno.
        const int error = errno;
        say("cannot open the journal's folder " + options.folder + ": " + std::strerror(error));
        return kFailed;
    }
    if (!S_ISDIR(folderInfo.st_mode)) {
        say("cannot open the journal's folder " + options.folder + ": " + std::strerror(ENOTDIR));
        return kFailed;
    }

    if (options.check) {
        if (openInProgram(options.folder)) {
            say("the journal is open in Wendle Journal; what it has not yet stored is not checked");
        }
        // An encrypted journal is reported without its password; given one, its seals are checked too.
        if (options.passwordFromStdin && store::isPresent(options.folder, store::kSealedName)) {
            journal::forbidCoreDumps();
            std::string answer;
            readPasswordLine(STDIN_FILENO, answer);
            const int status = checkJournal(options.folder, !options.quiet, &answer);
            forget(answer);
            return status;
        }
        return checkJournal(options.folder, !options.quiet);
    }

    // The encrypted journal stands in the plain one's place; a plain journal beside it is one an
    // encryption had not yet removed when it was cut off, and the program's next start removes it.
    if (store::isPresent(options.folder, store::kSealedName))
        return exportSealed(options, store::pathIn(options.folder, store::kSealedName));

    // A deletion cut off between removing the old journal and renaming its finished copy leaves only
    // entries.tmp; the program takes that as the journal at its next start, so the export reads it too.
    std::string journalName = store::kJournalName;
    if (!store::isPresent(options.folder, store::kJournalName) &&
        store::isPresent(options.folder, store::kScratchName)) {
        journalName = store::kScratchName;
        say("there is no " + std::string(store::kJournalName) + "; reading " + store::kScratchName +
            ", which the program takes as the journal at its next start");
    }
    // A decryption cut off after it removed the encrypted journal leaves the plain one, whole, under the
    // name it was written as, with its password file beside it under another; the launcher puts both
    // in place before the program starts. Read here, the journal would be exported past that password.
    if (journalName == store::kJournalName && !store::isPresent(options.folder, store::kJournalName) &&
        store::isPresent(options.folder, store::kJournalPartialName)) {
        say(std::string("a decryption was cut off before ") + store::kJournalPartialName +
            " took its place as " + store::kJournalName +
            "; start Wendle Journal once, which finishes it, and export again. Nothing was exported");
        return kFailed;
    }
    JournalFile journal;
    openJournal(journal, store::pathIn(options.folder, journalName));

    if (store::isPresent(options.folder, store::kPasswordName)) {
        std::string answer;
        if (!askPassword(options, answer, "nothing was exported")) return kFailed;
        const bool right = passwordMatches(options.folder, answer);
        forget(answer);
        if (!right) {
            say("wrong password; nothing was exported");
            return kFailed;
        }
    }

    std::optional<Output> target;
    Output& out = openExportOutput(options, target);

    const std::unique_ptr<EntryWriter> writer =
        makeWriter(options.format, TextBytes::CodePage, options.paper ? *options.paper : localePaper());
    Progress progress(journal.entryCount, !options.quiet);
    journal::EntryWalk records(journal.fd, journal.path, journal.entryCount);
    journal::EntryView entry;
    writer->begin(out);
    bool first = true;
    while (records.next(entry)) {
        writer->entry(out, entry, first);
        first = false;
        out.flushIfFull();
        progress.update(entry.number);
    }
    writer->end(out);
    progress.finish();
    out.finish();
    return 0;
}

}  // namespace
}  // namespace journal_export

int main(int argc, char** argv) {
    using namespace journal_export;
    const Options options = parseArguments(argc, argv);
    try {
        return run(options);
    } catch (const store::StoreError& error) {
        say(error.what());
        return kFailed;
    } catch (const NotAPlainFile& error) {
        say(error.what());
        return kFailed;
    } catch (const std::runtime_error& error) {
        // cairo's own failures in laying out the PDF.
        say(error.what());
        return kFailed;
    }
}
