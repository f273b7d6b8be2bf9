#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QLocalServer;

namespace journal_window {

// A second start on a journal that is open brings the open window to the front rather than telling the
// user to look for it. The program that holds the journal listens on a socket in the user's run-time
// folder, named from the journal folder's identity (device and inode, so that any path to it is the same
// journal) and the display; a second program on the same journal and display, turned away by the folder
// lock, asks it to come to the front and ends. Elsewhere (another display, or a program that does not
// answer) nobody listens under that name, and the second program says that the journal is open.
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

    // In a program the folder lock turned away: true when the program that holds the journal on this
    // display brought its window to the front.
    static bool askToRaise(const std::string& folder);

private:
    std::function<void()> raise_;
    QLocalServer* server_ = nullptr;
};

}  // namespace journal_window
