// The journal open on another machine that shares its folder through a sync tool. The folder's lock holds
// only on this machine; the mark in the folder (journal/open_mark.h) is what the other machine left to say
// that it has the journal open. A start that finds it fresh asks whether to open the journal read-only,
// anyway, or not at all; a journal opened here leaves its own mark, refreshed while it runs.
#include <QRadioButton>
#include <QTimer>

#include "controls/text_box.h"

#include "journal_window/date_text.h"
#include "journal_window/form1.h"
#include "platform/messages.h"

namespace journal_window {
namespace {

QString markTime(int64_t seconds) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds);
    return stampDateText(moment) + QLatin1Char(' ') + QLocale().toString(moment.time(), QLocale::ShortFormat);
}

}  // namespace

void Form1::askIfOpenElsewhere() {
    const std::string thisHost = journal::thisHostName();
    const int64_t now = host_.now().toSecsSinceEpoch();
    const std::optional<journal::OpenMarkHolder> mark =
        journal::readOpenMark(journal_.folderFd(), journal_.folder());
    if (mark && journal::openElsewhere(*mark, thisHost, now)) {
        const QString host = QString::fromStdString(mark->host);
        const QString openThere =
            QStringLiteral("This journal is open on %1 since %2.").arg(host, markTime(mark->since));
        if (platform::ask(
                host_, this,
                openThere + QStringLiteral("\n\nOpen it read-only? Yes shows the entries and changes "
                                           "nothing; No asks whether to open it anyway."))) {
            // The other machine's mark stays: it is that machine's to remove.
            journal_.setReadOnly();
            openElsewhere_ = host;
            ui_.Text3->setReadOnly(true);
            for (auto* option : ui_.options) option->setEnabled(false);
            return;
        }
        if (!platform::ask(host_, this,
                           openThere + QStringLiteral("\n\nOpen it anyway, to write? What is changed on both "
                                                      "machines at once is kept, but may come back as two "
                                                      "versions of an entry. No ends Wendle Journal 95."))) {
            endProgram();
        }
    }
    journal_.openMark().claim(journal_.folderFd(), journal_.folder(), thisHost, now);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("OpenMarkTimer"));
    timer->setInterval(static_cast<int>(journal::kOpenMarkRefreshSeconds * 1000));
    connect(timer, &QTimer::timeout, this, [this] { runEvent(&Form1::OpenMarkTimer_Timer); });
    timer->start();
}

void Form1::OpenMarkTimer_Timer() { journal_.openMark().refresh(host_.now().toSecsSinceEpoch()); }

bool Form1::refusedWhileReadOnly(void (Form1::*handler)()) {
    if (openElsewhere_.isEmpty()) return false;
    // Every command that writes the journal or the password. Moving, searching, printing and the Find
    // menu's windows only read (the write-back of an entry shown writes nothing here), and Exit only ends.
    static constexpr void (Form1::*kWriting[])() = {
        &Form1::cmdAdd_Click,
        &Form1::mnuFileNew_Click,
        &Form1::cmdSave_Click,
        &Form1::mnuFileSave_Click,
        &Form1::cmdDelete_Click,
        &Form1::mnuFileDelete_Click,
        &Form1::Image1_Click,
        &Form1::mnuPasswordSetPassword_Click,
        &Form1::mnuPasswordDisablePassword_Click,
        &Form1::mnuPasswordEncryptJournal_Click,
        &Form1::cmdLifeGraph_Click,
    };
    bool writes = false;
    for (auto each : kWriting) writes = writes || each == handler;
    if (!writes) return false;
    platform::inform(host_, this,
                     QStringLiteral("This journal is open read-only, since it is open on %1: nothing can be "
                                    "changed here. Close it there, then start Wendle Journal 95 again to "
                                    "change it.")
                         .arg(openElsewhere_));
    return true;
}

}  // namespace journal_window
