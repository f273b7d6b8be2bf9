// Peak memory of the journal window that has opened Go to Date and Statistics on a journal of a given
// number of entries: the day index and the windows over it, on top of the start. Writes the journal into a
// fresh folder, starts the window on the offscreen platform, opens and closes each window from the Find
// menu, and prints its peak resident size in KiB.
//   find_windows_memory ENTRIES
// scripts/bench runs it once per journal size, each in its own process, and compares the figures.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "journal_window/form1.h"

int main(int argc, char** argv) {
    const long entries = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (entries < 1 || entries > 300000) {
        std::fprintf(stderr, "usage: find_windows_memory ENTRIES (1 to 300000)\n");
        return 2;
    }
    testing_support::TempFolder folder;
    bench_support::writeJournal(folder.file("entries.dat"), static_cast<int32_t>(entries));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    bench_support::useWindowFont();

    testing_support::AnsweringHost host(folder.path());
    journal_window::Form1 form(host);
    if (!form.Load()) {
        std::fprintf(stderr, "find_windows_memory: the journal window did not load: %s\n",
                     qPrintable(host.lastDialogText()));
        return 1;
    }
    form.show();
    QCoreApplication::processEvents();
    for (const char* item : {"mnuFindGoToDate", "mnuFindStatistics"}) {
        form.findChild<QAction*>(QString::fromLatin1(item))->trigger();
        QCoreApplication::processEvents();
        QDialog* window = form.findChild<QDialog*>();
        if (window == nullptr) {
            std::fprintf(stderr, "find_windows_memory: %s opened no window\n", item);
            return 1;
        }
        window->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
