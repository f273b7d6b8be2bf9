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
// The toolkit's X11 layer counts a window manager's close request (WM_DELETE_WINDOW) as user input, and
// what that held-back pass keeps aside it looks at again only when the X server next sends something,
// such as a pointer motion: a close request that came just before the cursor went up would wait for that
// while the program sits idle. So the event loop is woken once the cursor is down again, and its next
// pass, with nothing held back, takes what was kept aside.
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
