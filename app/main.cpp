// Wendle Journal: a diary kept in the working directory.
#include <QApplication>
#include <QFont>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>

#include "app/display_check.h"
#include "app/program_style.h"
#include "controls/accessibility.h"
#include "controls/label.h"
#include "controls/picture_box.h"
#include "journal_window/backup_notice.h"
#include "journal_window/form3.h"
#include "journal_window/window_handover.h"
#include "platform/end_requests.h"
#include "platform/real_host.h"

namespace {

constexpr int kHandoverWaitMs = 1000;

}  // namespace

int main(int argc, char** argv) {
    if (const std::string missing = missingDisplaySupport(argc, argv); !missing.empty()) {
        std::fprintf(stderr, "wendle-journal: %s\n", missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(new ProgramStyle);
    controls::installAccessibility();
    QApplication::setApplicationName(QStringLiteral("Wendle Journal"));
    // No application display name: Qt would append it to every window title, so that the journal window's
    // title bar read "Wendle Journal Entry  1/ 1 — Wendle Journal 95". Message boxes carry the title
    // themselves.
    QApplication::setDesktopFileName(QStringLiteral("wendle-journal"));
    QApplication::setWindowIcon(controls::programIcon());
    QApplication::setFont(controls::sansFont(8.25));
    // The program ends by its own commands and by closing the journal window, never because the title
    // window was hidden before the journal window appeared.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::RealHost host;
    // A journal open in a program on this display is brought to the front by that program, and this
    // start, having shown, read and written nothing, ends. The wait is short: a program that holds the
    // journal answers from its event loop at once, and one that does not answer in time leaves this start
    // to go on as any other, where the folder lock decides after OK.
    if (journal_window::WindowHandover::askToRaise(platform::folderPath(host), kHandoverWaitMs)) return 0;
    journal_window::Form3 title(host);
    // A logout, a shutdown or a closed terminal stores the entry and ends the program normally; the session
    // manager's request to save stores it and leaves the program running, as Qt asks of that request.
    platform::EndRequests endRequests;
    QObject::connect(&endRequests, &platform::EndRequests::requested, &title,
                     &journal_window::Form3::endOnRequest);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &title,
                     [&title](QSessionManager&) { title.storeOnRequest(); });
    title.show();
    // A backup the launcher could not make is said once, over the first window, where it is seen.
    const QString backupFailure = journal_window::takeBackupFailure();
    if (!backupFailure.isEmpty()) {
        QTimer::singleShot(0, &title,
                           [&] { journal_window::tellBackupFailure(host, &title, backupFailure); });
    }
    return QApplication::exec();
}
