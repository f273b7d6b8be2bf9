// Renders the program's windows to PNG files, from a small demo journal, without a display:
//   wendle-screenshots <output folder>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

#include "controls/command3d.h"
#include "controls/label.h"
#include "graph/form2.h"
#include "journal_window/find_all_window.h"
#include "journal_window/form1.h"
#include "journal_window/form3.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "tests/support/dark_palette.h"
#include "tests/support/recording_host.h"

namespace {

void writeDemoJournal(const std::string& folder) {
    struct Demo {
        const char* day;
        const char* date;
        const char* text;
        int16_t rating;
    } const entries[] = {
        {"Monday", "February 26, 1996",
         "Snow overnight. Built a lopsided snowman with the children next door. #snow", 4},
        {"Wednesday", "February 28, 1996", "A cold coming on. Early night with tea and a good book.", 2},
        {"Thursday", "February 29, 1996", "A leap day! Spent the extra day sorting old photographs. #home",
         3},
        {"Friday", "March 01, 1996", "Interview went well; they will call next week. Pizza to celebrate.", 4},
        {"Saturday", "March 02, 1996", "Rain all day. Finished the bookshelf at last. #home", 3},
        {"Sunday", "March 03, 1996",
         "Long walk by the river with Anna. The first crocuses are out. #walk #spring", 5},
        {"Tuesday", "March 05, 1996",
         "Dear diary,\r\nThe new job started today. Nervous in the morning, but the people are kind and the "
         "coffee is good.\r\n\r\nMust remember to call Mum on Sunday.",
         4},
    };
    store::EntryFile file = store::OpenEntryFile(store::pathIn(folder, "entries.dat"));
    int32_t n = 1;
    for (const Demo& d : entries) {
        store::EntryRecord record;
        store::putFixedText(record.DayName, d.day);
        store::putFixedText(record.DateText, d.date);
        store::putFixedText(record.EntryText, d.text);
        record.Rating = d.rating;
        store::WriteEntryRecord(file, n++, record);
    }
    store::CloseEntryFile(file);
}

bool save(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The windows over a fresh demo journal, saved as <window>-window<suffix>.png.
bool renderWindows(const QString& out, const QString& suffix) {
    QTemporaryDir demo;
    writeDemoJournal(demo.path().toStdString());
    // The demo journal's own day, the same on every run, so that the pictures are too. No dialog comes.
    testing_support::AnsweringHost host(demo.path());
    host.setNow(QDateTime(QDate(1996, 3, 5), QTime(9, 0)));

    journal_window::Form3 title(host);
    bool ok = save(title, out + QStringLiteral("/title-window%1.png").arg(suffix));
    title.hide();
    journal_window::Form1 journal(host);
    ok = journal.Load() && ok;
    ok = save(journal, out + QStringLiteral("/journal-window%1.png").arg(suffix)) && ok;

    // Find All for a word of several entries, and the tags of the journal, each over the journal window.
    journal.findChild<QAction*>(QStringLiteral("mnuFindFindAll"))->trigger();
    auto* findAll = journal.findChild<journal_window::FindAllWindow*>(QStringLiteral("FindAll"));
    if (findAll != nullptr) {
        findAll->findText(QStringLiteral("day"));
        while (findAll->searching()) QApplication::processEvents();
    }
    ok = findAll != nullptr && save(*findAll, out + QStringLiteral("/find-all-window%1.png").arg(suffix)) &&
         ok;
    if (findAll != nullptr) findAll->close();
    journal.findChild<QAction*>(QStringLiteral("mnuFindTags"))->trigger();
    auto* tags = journal.findChild<QWidget*>(QStringLiteral("Tags"));
    ok = tags != nullptr && save(*tags, out + QStringLiteral("/tags-window%1.png").arg(suffix)) && ok;
    if (tags != nullptr) tags->close();

    // The graph of the demo journal, as Life-Graph draws it; it walks the journal and hides the journal
    // window.
    journal.findChild<controls::Command3D*>(QStringLiteral("cmdLifeGraph"))->click();
    graph::Form2* graphWindow = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(window)) graphWindow = form2;
    }
    ok = graphWindow != nullptr &&
         save(*graphWindow, out + QStringLiteral("/graph-window%1.png").arg(suffix)) && ok;
    // Closed and gone before the journal window, which holds the folder, is.
    if (graphWindow != nullptr) {
        graphWindow->close();
        QApplication::processEvents();
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wendle-screenshots <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setFont(controls::sansFont(8.25));
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    bool ok = renderWindows(out, QString());
    // The same windows in a dark desktop's palette: every control stands out in it as in a light one.
    QApplication::setPalette(testing_support::darkPalette());
    ok = renderWindows(out, QStringLiteral("-dark")) && ok;
    return ok ? 0 : 1;
}
