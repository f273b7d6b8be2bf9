#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>

namespace controls {

// The busy cursor over every window of the program for as long as it lives, also on a way out by an
// exception. The event loop runs once, with clicks and keys held back, so that the cursor reaches the
// screen before the work starts; no click or key comes in until the command has ended. A command puts it
// around its work only: a message box or input dialog that waits for the user comes before or after.
//
// The toolkit's X11 layer counts a close request of the window manager (WM_DELETE_WINDOW) as user input
// too, and puts what that pass holds back aside, where it looks again only once the event loop is woken:
// by the X server's next event, such as a pointer motion, or by something posted to the loop. A request
// or a key that came just before the cursor went up, after a command that shows nothing new, would wait
// for that while the program sits idle. So the loop is woken as the cursor goes, and its next pass, with
// nothing held back, takes what was set aside.
class BusyCursor {
public:
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor() {
        QApplication::restoreOverrideCursor();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace controls
