#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class RequestListener;
}

namespace journal_window {

// A second start on a journal that is open brings the open window to the front rather than telling the
// user to look for it. The program that holds the journal listens on a socket in the user's run-time
// folder, named from the journal folder's identity (device and inode, so that any path to it is the same
// journal) and the display; a second program on the same journal and display asks it to come to the front
// and ends. Elsewhere (another display, or a program that does not answer) nobody answers under that
// name, and the folder lock decides as ever.
//
// Only on a display that people see and share: on the offscreen platform of the tests nothing listens.
class WindowHandover : public QObject {
public:
    // `raise` brings the program's window to the front.
    explicit WindowHandover(std::function<void()> raise);
    ~WindowHandover() override;

    // In the program that holds the journal in `folder`: answers later starts from now on. Nothing
    // happens where the socket cannot be made; the folder lock still keeps the journal to one program.
    void serve(const std::string& folder);

    // In another program: true when the program that holds the journal in `folder` on this display
    // brought its window to the front within `waitMs`.
    static bool askToRaise(const std::string& folder, int waitMs = 3000);

private:
    std::function<void()> raise_;
    std::unique_ptr<platform::RequestListener> listener_;
};

}  // namespace journal_window
