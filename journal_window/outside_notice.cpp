// What the window does once the journal found its file changed by another program (a sync tool that
// brought in the other machine's copy): the entry is shown again as the file now holds it, so that the
// text box never holds a version the file no longer has, and the person is told once what was kept.
#include <algorithm>

#include "journal_window/form1.h"
#include "platform/messages.h"

namespace journal_window {

void Form1::tellOutsideChange() {
    const std::optional<journal::OutsideNotice> notice = journal_.takeOutsideNotice();
    if (!notice || journal_.ended()) return;
    windowShows_.reset();
    CurrentEntry = std::clamp(CurrentEntry, 1, journal_.entryCount());
    ShowEntry();
    QString text = QStringLiteral(
        "Another program (a sync tool, or this journal open on another machine) changed entries.dat while "
        "it was open here. Its changes have been kept, and the journal was read again.");
    if (notice->changedBoth != 0) {
        text += QStringLiteral(
                    " Entry %1 had been changed there as well, so what you typed is kept as "
                    "entry %2, a new entry at the end.")
                    .arg(notice->changedBoth)
                    .arg(notice->addedAs);
    } else if (notice->storedOnTop != 0) {
        text +=
            QStringLiteral(" What you typed was stored in entry %1 on top of them.").arg(notice->storedOnTop);
    }
    if (notice->notDeleted != 0) {
        text += QStringLiteral(" Entry %1 had been changed there, so it was not deleted.")
                    .arg(notice->notDeleted);
    }
    platform::inform(host_, this, text);
}

}  // namespace journal_window
