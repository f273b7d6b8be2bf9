// A window of ours on the real X server, asked to close by another X client while a long command works,
// just before the command puts up the busy cursor: the close must reach the window once the command has
// ended, without waiting for any other X event. The toolkit counts a close request as user input and
// holds it back while the cursor goes up; nothing else happens on the screen after the command here, so
// only the busy cursor itself can let the request through.
//   busy_close_probe delete|net
// delete: WM_DELETE_WINDOW sent straight to the window, as a window manager sends it; net: a pager's
// _NET_CLOSE_WINDOW to the root window, which the window manager turns into WM_DELETE_WINDOW.
// Exits 0 once the window has been closed, 1 when the request has not come in within the time allowed.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "controls/busy_cursor.h"

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// Sent from a connection of its own, as another program sends it, and waited for until the X server has
// handled it.
bool sendCloseRequest(bool throughWindowManager, xcb_window_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    if (throughWindowManager) {
        message.type = atom(c, "_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;  // a pager or a task bar, which the window manager obeys at once
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        message.type = atom(c, "WM_PROTOCOLS");
        message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

class Window : public QWidget {
public:
    bool closed = false;
    QElapsedTimer sinceCommand;

protected:
    void closeEvent(QCloseEvent* event) override {
        closed = true;
        std::printf("busy_close_probe: closed %lld ms after the command ended\n",
                    static_cast<long long>(sinceCommand.elapsed()));
        event->accept();
        QApplication::quit();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc == 2 ? argv[1] : "";
    if (kind != "delete" && kind != "net") {
        std::fprintf(stderr, "usage: busy_close_probe delete|net\n");
        return 2;
    }
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Busy close probe"));
    window.resize(300, 200);
    window.show();

    // The command, once the window is on the screen and its first events are handled: the request comes
    // while the command stores what was typed, as F3 and Search do before their walk, then the walk under
    // the busy cursor.
    QTimer::singleShot(500, &window, [&] {
        if (!sendCloseRequest(kind == "net", static_cast<xcb_window_t>(window.winId()))) {
            std::fprintf(stderr, "busy_close_probe: no connection to the X server\n");
            QApplication::exit(2);
            return;
        }
        // The store: long enough that the request, and the window manager's in its turn, have reached
        // the program before the cursor goes up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const controls::BusyCursor busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window.sinceCommand.start();
    });
    // Counted from the command's end: nothing else comes to the program in that time.
    QTimer::singleShot(500 + 350 + 3000, &app, [] { QApplication::exit(1); });
    app.exec();
    if (!window.closed) {
        std::fprintf(stderr, "busy_close_probe: the %s close request did not come in within 3 s\n",
                     kind.data());
        return 1;
    }
    return 0;
}
