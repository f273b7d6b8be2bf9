#include "platform/request_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// Fills `address` for `path`; false where the path does not fit in a socket address.
bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

bool isSocketFile(const std::string& path, struct stat* info = nullptr) {
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0 || !S_ISSOCK(found.st_mode)) return false;
    if (info != nullptr) *info = found;
    return true;
}

}  // namespace

RequestListener::RequestListener(std::string request, std::string answer, std::function<void()> act,
                                 QObject* parent)
    : QObject(parent), request_(std::move(request)), answer_(std::move(answer)), act_(std::move(act)) {}

RequestListener::~RequestListener() { stop(); }

bool RequestListener::listen(const std::string& path) {
    stop();
    sockaddr_un address;
    if (!socketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto bindTo = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    };
    bool bound = bindTo();
    // Only a socket is taken for one left behind: a file of another kind at the name is not ours to remove.
    if (!bound && errno == EADDRINUSE && isSocketFile(path) && ::unlink(path.c_str()) == 0) bound = bindTo();
    struct stat made {};
    // Nobody can connect before listen(), so the mode is the user's alone before anyone reaches it.
    if (!bound || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || !isSocketFile(path, &made) ||
        ::listen(fd, static_cast<int>(kRequestConnectionCap)) != 0) {
        if (bound && isSocketFile(path)) ::unlink(path.c_str());
        closeQuietly(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    inode_ = made.st_ino;
    device_ = made.st_dev;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &RequestListener::acceptAll);
    return true;
}

void RequestListener::stop() {
    while (!connections_.empty()) drop(connections_.front()->fd);
    notifier_.reset();
    if (fd_ < 0) return;
    // Removed only while the name is still this listener's socket: a later listener may have replaced it.
    struct stat found {};
    if (isSocketFile(path_, &found) && found.st_ino == inode_ && found.st_dev == device_)
        ::unlink(path_.c_str());
    closeQuietly(fd_);
    fd_ = -1;
}

void RequestListener::acceptAll() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            // EAGAIN: all taken. Anything else (out of descriptors, a connection reset before it was
            // taken) leaves the listener as it is for the next one.
            return;
        }
        if (connections_.size() >= kRequestConnectionCap) drop(connections_.front()->fd);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        connections_.push_back(std::move(connection));
        // What came with the connection is read at once rather than on the next turn of the event loop.
        readFrom(fd);
    }
}

void RequestListener::readFrom(int fd) {
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [fd](const auto& connection) { return connection->fd == fd; });
    if (found == connections_.end()) return;
    Connection& connection = **found;
    char bytes[kRequestLineCap];
    for (;;) {
        // Never more than what the line may still take, so nothing past the cap is ever held.
        const std::size_t room = kRequestLineCap - connection.line.size();
        const ssize_t got = ::recv(fd, bytes, room, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {
            // Closed before its line ended, or broken.
            drop(fd);
            return;
        }
        const auto end = std::find(bytes, bytes + got, '\n');
        if (end == bytes + got) {
            connection.line.append(bytes, static_cast<std::size_t>(got));
            if (connection.line.size() >= kRequestLineCap) {
                drop(fd);
                return;
            }
            continue;
        }
        connection.line.append(bytes, static_cast<std::size_t>(end - bytes + 1));
        const bool asked = connection.line == request_;
        if (asked) {
            // A few bytes into a socket nobody has written to: they fit, or the asker has gone.
            [[maybe_unused]] const ssize_t sent =
                ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        drop(fd);
        if (asked) act_();
        return;
    }
}

void RequestListener::drop(int fd) {
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [fd](const auto& connection) { return connection->fd == fd; });
    if (found == connections_.end()) return;
    // The notifier goes before its descriptor is closed, so that it never watches a number reused.
    (*found)->notifier.reset();
    closeQuietly(fd);
    connections_.erase(found);
}

bool askOverSocket(const std::string& path, std::string_view request, std::string_view answer, int waitMs) {
    sockaddr_un address;
    if (!socketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Waits for `events` until the deadline; false when it passed first or the socket broke.
    const auto ready = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd watched{fd, events, 0};
            const int got = ::poll(&watched, 1, static_cast<int>(left));
            if (got < 0 && errno == EINTR) continue;
            return got > 0 && (watched.revents & events) != 0;
        }
    };
    bool answered = false;
    [&] {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            // A listener whose queue is full may still take the connection; no socket, or one whose
            // listener ended, is an answer at once.
            if (errno != EAGAIN && errno != EINPROGRESS) return;
            if (!ready(POLLOUT)) return;
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return;
        }
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t put = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (put > 0) {
                sent += static_cast<std::size_t>(put);
            } else if (put < 0 && errno == EINTR) {
                continue;
            } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!ready(POLLOUT)) return;
            } else {
                return;
            }
        }
        std::string line;
        while (line.size() <= answer.size()) {
            char bytes[64];
            const ssize_t got = ::recv(fd, bytes, sizeof(bytes), 0);
            if (got > 0) {
                line.append(bytes, static_cast<std::size_t>(got));
                if (line.find('\n') != std::string::npos) break;
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!ready(POLLIN)) return;
            } else {
                return;
            }
        }
        answered = line == answer;
    }();
    closeQuietly(fd);
    return answered;
}

std::string displayName(std::string_view platform, std::string_view x11Display,
                        std::string_view waylandDisplay, std::string_view runtimeFolder) {
    if (platform == "xcb") {
        if (x11Display.empty()) return {};
        std::string display(x11Display);
        const std::size_t colon = display.rfind(':');
        if (colon == std::string::npos) return {};
        // The screen: windows on any screen of one server are on one display.
        const std::size_t dot = display.find('.', colon);
        if (dot != std::string::npos) display.erase(dot);
        // "unix:0" and ":0" are the same local socket.
        if (display.starts_with("unix:")) display.erase(0, 4);
        return "x11 " + display;
    }
    if (platform.starts_with("wayland")) {
        std::string socket(waylandDisplay.empty() ? std::string_view("wayland-0") : waylandDisplay);
        if (socket.front() != '/') socket = std::string(runtimeFolder) + '/' + socket;
        return "wayland " + socket;
    }
    return {};
}

}  // namespace platform
