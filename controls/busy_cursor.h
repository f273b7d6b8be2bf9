#pragma once

#include <QApplication>
#include <QEventLoop>

namespace controls {

// The busy cursor over every window of the program for as long as it lives, also on a way out by an
// exception. The event loop runs once, with clicks and keys held back, so that the cursor reaches the
// screen before the work starts; no click or key comes in until the command has ended. A command puts it
// around its work only: a message box or input dialog that waits for the user comes before or after.
class BusyCursor {
public:
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace controls
