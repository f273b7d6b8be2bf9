// Peak memory of the program that opens the journal window on a journal of a given number of entries:
// writes the journal into a fresh folder, starts the window as the title window's OK does (load, show, the
// events of the first show) on the offscreen platform, and prints its peak resident size in KiB.
//   startup_memory ENTRIES
// scripts/bench runs it once per journal size, each in its own process, and compares the figures.
#include <sys/resource.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "journal_window/form1.h"

int main(int argc, char** argv) {
    const long entries = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (entries < 1 || entries > 300000) {
        std::fprintf(stderr, "usage: startup_memory ENTRIES (1 to 300000)\n");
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
        std::fprintf(stderr, "startup_memory: the journal window did not load: %s\n",
                     qPrintable(host.lastDialogText()));
        return 1;
    }
    form.show();
    QCoreApplication::processEvents();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
