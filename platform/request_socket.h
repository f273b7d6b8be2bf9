#pragma once

#include <sys/types.h>

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace platform {

// The longest line a listener reads. The one request it knows is a few bytes; anything that has not ended
// its line by this many bytes is not that request, and its connection is closed with what it sent.
inline constexpr std::size_t kRequestLineCap = 64;

// How many connections a listener keeps open at once. A connection is held only until its line ends;
// one more than this closes the oldest, so that a program that opens many and sends nothing cannot keep
// a real request out, nor make the listener hold a descriptor for each.
inline constexpr std::size_t kRequestConnectionCap = 16;

// A Unix stream socket on which one request line is answered, watched in the event loop of the thread
// that made it: no thread of its own, and nothing blocks. A connection sends one line; when it is exactly
// `request` (its end included), `act` runs and `answer` is sent back; any other line, an overlong one or
// one never ended, is dropped with its connection and acts on nothing. The socket file is made readable
// and writable by its user alone, and removed again when the listener goes, if it is still the same file.
class RequestListener : public QObject {
public:
    RequestListener(std::string request, std::string answer, std::function<void()> act,
                    QObject* parent = nullptr);
    ~RequestListener() override;

    // Listens at `path`. A socket file that is there already is one that an ended listener left behind
    // (the caller makes sure that no other listener of the same name lives) and is replaced; anything else
    // at the path is left as it is. False, with nothing listening, where the socket cannot be made.
    bool listen(const std::string& path);

    // The connections open now, waiting for their line.
    std::size_t openConnections() const { return connections_.size(); }

private:
    struct Connection {
        int fd = -1;
        std::string line;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void acceptAll();
    void readFrom(int fd);
    void drop(int fd);
    void stop();

    std::string request_;
    std::string answer_;
    std::function<void()> act_;
    std::string path_;
    ino_t inode_ = 0;
    dev_t device_ = 0;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

// In another program: connects to the listener at `path`, sends `request` and waits at most `waitMs`
// milliseconds for the whole exchange. True only when the line that comes back is exactly `answer`. Where
// nothing listens (no socket file, or one whose listener has ended) it gives up at once.
bool askOverSocket(const std::string& path, std::string_view request, std::string_view answer, int waitMs);

// The name of the display that the windows are on, the same for every way of writing one display. On X,
// the screen number goes (":0" and ":0.0" are one display), and so does the "unix" of the local socket
// ("unix:0"), while a host name stays (":10" on this machine and "localhost:10" forwarded over SSH are two
// servers). On Wayland a socket name is one below the run-time folder, where a full path may name it too.
// Empty for a platform that has no display to share.
std::string displayName(std::string_view platform, std::string_view x11Display,
                        std::string_view waylandDisplay, std::string_view runtimeFolder);

}  // namespace platform
