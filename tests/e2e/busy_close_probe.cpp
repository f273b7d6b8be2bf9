// A window of ours on the real X server, sent a close request or a key by another X client while a long
// command works, just before the command puts up the busy cursor: the request or the key must reach the
// window once the command has ended, not while it runs, and without waiting for any other X event. The
// toolkit counts a close request as user input as it does a key, and holds both back while the cursor goes
// up; nothing else happens on the screen after the command here (no repaint, no dialog), so only the
// busy cursor itself can let them through.
//   busy_close_probe delete|net|key
// delete: WM_DELETE_WINDOW sent straight to the window, as a window manager sends it; net: a pager's
// _NET_CLOSE_WINDOW to the root window, which the window manager turns into WM_DELETE_WINDOW; key: the
// press and release of "a". Exits 0 once the window was closed or had the key after the command, 1 when
// nothing came within 3 s of the command's end, 3 when it came while the command ran.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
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

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    xcb_keycode_t found = 0;
    if (reply != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count && found == 0; ++i)
            if (syms[i * reply->keysyms_per_keycode] == keysym)
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
    }
    std::free(reply);
    return found;
}

// The press and release of a key, sent to the window as the X server sends them to the focus.
void sendKey(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_keycode_t key) {
    for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.same_screen = 1;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
}

// Sent from a connection of its own, as another program sends it, and waited for until the X server has
// handled it.
bool sendToWindow(std::string_view kind, xcb_window_t window) {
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
    if (kind == "key") {
        const xcb_keycode_t key = keycodeOf(c, 'a');
        if (key == 0) {
            xcb_disconnect(c);
            return false;
        }
        sendKey(c, root, window, key);
    } else if (kind == "net") {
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
    bool busy = false;
    QElapsedTimer sinceCommand;

protected:
    void closeEvent(QCloseEvent* event) override {
        came("closed");
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->text() == QLatin1String("a")) came("had the key");
    }

private:
    void came(const char* what) {
        if (busy) {
            std::fprintf(stderr, "busy_close_probe: %s while the command ran\n", what);
            QApplication::exit(3);
            return;
        }
        std::printf("busy_close_probe: %s %lld ms after the command ended\n", what,
                    static_cast<long long>(sinceCommand.elapsed()));
        QApplication::exit(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc == 2 ? argv[1] : "";
    if (kind != "delete" && kind != "net" && kind != "key") {
        std::fprintf(stderr, "usage: busy_close_probe delete|net|key\n");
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
        window.busy = true;
        if (!sendToWindow(kind, static_cast<xcb_window_t>(window.winId()))) {
            std::fprintf(stderr, "busy_close_probe: no connection to the X server, or no key for \"a\"\n");
            QApplication::exit(2);
            return;
        }
        // The store: long enough that the request, and the window manager's in its turn, have reached
        // the program before the cursor goes up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        {
            const controls::BusyCursor cursor;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        window.busy = false;
        window.sinceCommand.start();
    });
    // Counted from the command's end: nothing else comes to the program in that time.
    QTimer::singleShot(500 + 350 + 3000, &app, [&] {
        std::fprintf(stderr, "busy_close_probe: the %s did not come in within 3 s of the command's end\n",
                     kind == "key" ? "key" : "close request");
        QApplication::exit(1);
    });
    return QApplication::exec();
}
