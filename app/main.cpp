// Wendle Journal: a diary kept in the working directory.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <cstdio>

#include "app/display_check.h"
#include "controls/accessibility.h"
#include "controls/label.h"
#include "journal_window/form3.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
    if (const std::string missing = missingDisplaySupport(argc, argv); !missing.empty()) {
        std::fprintf(stderr, "wendle-journal: %s\n", missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    controls::installAccessibility();
    QApplication::setApplicationName(QStringLiteral("Wendle Journal"));
    // No application display name: Qt would append it to every window title, so that the journal window's
    // title bar read "Wendle Journal Entry  1/ 1 — Wendle Journal 95". Message boxes carry the title
    // themselves.
    QApplication::setDesktopFileName(QStringLiteral("wendle-journal"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/wendle-journal.svg")));
    QApplication::setFont(controls::sansFont(8.25));
    // The program ends by its own commands and by closing the journal window, never because the title
    // window was hidden before the journal window appeared.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::RealHost host;
    journal_window::Form3 title(host);
    title.show();
    return QApplication::exec();
}
