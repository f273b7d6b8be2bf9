// Peak memory of the program that opens the journal window on a journal of a given number of entries and
// runs Find All to its end for a word that one entry in 150 holds, on the offscreen platform; prints its
// peak resident size in KiB.
//   find_all_memory ENTRIES
// scripts/bench runs it once per journal size, each in its own process, and compares the figures.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "bench/find_all_support.h"
#include "journal_window/find_all_window.h"
#include "journal_window/form1.h"

int main(int argc, char** argv) {
    const long entries = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (entries < 1 || entries > 300000) {
        std::fprintf(stderr, "usage: find_all_memory ENTRIES (1 to 300000)\n");
        return 2;
    }
    const std::string folder = bench_support::plantedJournal(static_cast<int32_t>(entries));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    bench_support::useWindowFont();

    testing_support::AnsweringHost host(folder);
    journal_window::Form1 form(host);
    if (!form.Load()) {
        std::fprintf(stderr, "find_all_memory: the journal window did not load\n");
        return 1;
    }
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QAction*>(QStringLiteral("mnuFindFindAll"))->trigger();
    auto* findAll = form.findChild<journal_window::FindAllWindow*>(QStringLiteral("FindAll"));
    findAll->findText(QString::fromLatin1(bench_support::kPlantedWord));
    while (findAll->searching()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
