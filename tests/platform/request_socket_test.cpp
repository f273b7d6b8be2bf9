// The socket on which a running program answers a second start: only the exact request acts, anything else
// is dropped with its connection, a line is never held past a short cap, and one display has one name.
#include "platform/request_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "raised\n";

// Runs the event loop until `done` holds, for at most ten seconds.
template <typename Done>
bool turnUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// One connection to the listener, as another program of the user opens it.
class Client {
public:
    explicit Client(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Client() { ::close(fd_); }

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    void send(std::string_view bytes) const {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void endWriting() const { ::shutdown(fd_, SHUT_WR); }

    // What the listener sent before it closed the connection, or nullopt while it is still open.
    std::optional<std::string> closedAfter() {
        char bytes[256];
        for (;;) {
            const ssize_t got = ::recv(fd_, bytes, sizeof(bytes), MSG_DONTWAIT);
            if (got > 0) {
                received_.append(bytes, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return received_;
            return std::nullopt;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

class RequestSocketTest : public testing::Test {
protected:
    testing_support::TempFolder folder;
    const std::string path = folder.file("socket");
    int raises = 0;
    platform::RequestListener listener{kRequest, kAnswer, [this] { ++raises; }};

    // Sends `bytes` on a connection of its own and gives what came back once the listener closed it.
    std::string exchange(std::string_view bytes, bool endWriting = false) {
        Client client(path);
        EXPECT_TRUE(client.connected());
        client.send(bytes);
        if (endWriting) client.endWriting();
        std::optional<std::string> back;
        EXPECT_TRUE(turnUntil([&] { return (back = client.closedAfter()).has_value(); }))
            << "the listener kept the connection open";
        return back.value_or("(open)");
    }
};

TEST_F(RequestSocketTest, TheRequestActsOnceAndIsAnswered) {
    ASSERT_TRUE(listener.listen(path));
    EXPECT_EQ(exchange(kRequest), kAnswer);
    EXPECT_EQ(raises, 1);

    // In pieces, as a slow writer sends it.
    Client client(path);
    client.send("ra");
    turnUntil([&] { return listener.openConnections() == 1; });
    QCoreApplication::processEvents();
    EXPECT_EQ(raises, 1);
    client.send("ise\n");
    std::optional<std::string> back;
    ASSERT_TRUE(turnUntil([&] { return (back = client.closedAfter()).has_value(); }));
    EXPECT_EQ(*back, kAnswer);
    EXPECT_EQ(raises, 2);
    EXPECT_EQ(listener.openConnections(), 0u);
}

TEST_F(RequestSocketTest, ALineThatIsNotTheRequestIsDroppedUnanswered) {
    ASSERT_TRUE(listener.listen(path));
    const struct {
        const char* name;
        std::string line;
        bool endWriting;
    } cases[] = {
        {"another word", "quit\n", false},
        {"the request in capitals", "RAISE\n", false},
        {"the request with more after it", "raise now\n", false},
        {"the request after a space", " raise\n", false},
        {"a carriage return before the end", "raise\r\n", false},
        {"the answer sent back", "raised\n", false},
        {"an empty line", "\n", false},
        {"a zero byte inside", std::string("rai\0se\n", 7), false},
        {"the request without its end", "raise", true},
        {"nothing at all", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(c.line, c.endWriting), "");
        EXPECT_EQ(raises, 0);
    }
    EXPECT_EQ(listener.openConnections(), 0u);
}

TEST_F(RequestSocketTest, AnOverlongLineIsCutOffAtTheCap) {
    ASSERT_TRUE(listener.listen(path));
    // As many bytes as the cap allows, none of them an end of line: the connection goes then, and
    // whatever else the writer had is never read.
    EXPECT_EQ(exchange(std::string(platform::kRequestLineCap, 'r')), "");
    EXPECT_EQ(raises, 0);

    // A writer that goes on: its writes fail soon after the cap, however much it had to send.
    Client client(path);
    const std::string chunk(4096, 'x');
    std::size_t sent = 0;
    bool refused = false;
    const int fd = client.fd();
    QElapsedTimer timer;
    timer.start();
    while (!refused && sent < (64u << 20) && timer.elapsed() < 10000) {
        const ssize_t put = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) sent += static_cast<std::size_t>(put);
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) refused = true;
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(refused) << sent << " bytes were taken without the connection being closed";
    // What the kernel buffers before the listener reads: far below the many megabytes offered.
    EXPECT_LT(sent, 8u << 20);
    EXPECT_EQ(raises, 0);
    EXPECT_EQ(listener.openConnections(), 0u);
}

TEST_F(RequestSocketTest, IdleConnectionsCannotKeepTheRequestOut) {
    ASSERT_TRUE(listener.listen(path));
    std::vector<std::unique_ptr<Client>> idle;
    for (std::size_t i = 0; i < 3 * platform::kRequestConnectionCap; ++i) {
        idle.push_back(std::make_unique<Client>(path));
        QCoreApplication::processEvents();
    }
    turnUntil([&] { return listener.openConnections() == platform::kRequestConnectionCap; });
    EXPECT_EQ(listener.openConnections(), platform::kRequestConnectionCap);
    EXPECT_EQ(exchange(kRequest), kAnswer);
    EXPECT_EQ(raises, 1);
}

TEST_F(RequestSocketTest, TheSocketIsTheUsersAloneAndGoesWithTheListener) {
    {
        platform::RequestListener first(kRequest, kAnswer, [] {});
        ASSERT_TRUE(first.listen(path));
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket file stayed after its listener";
}

TEST_F(RequestSocketTest, ASocketLeftBehindIsReplacedAndAnythingElseIsLeftAlone) {
    // A socket whose program ended without removing it: nobody answers there.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    EXPECT_FALSE(platform::askOverSocket(path, kRequest, kAnswer, 5000));
    ASSERT_TRUE(listener.listen(path));
    EXPECT_EQ(exchange(kRequest), kAnswer);

    const std::string other = folder.file("not-a-socket");
    {
        std::FILE* file = std::fopen(other.c_str(), "w");
        std::fclose(file);
    }
    platform::RequestListener second(kRequest, kAnswer, [] {});
    EXPECT_FALSE(second.listen(other));
    struct stat info {};
    ASSERT_EQ(::lstat(other.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(RequestSocketTest, TheAskerHearsOnlyTheAnswer) {
    // Nobody there.
    EXPECT_FALSE(platform::askOverSocket(path, kRequest, kAnswer, 5000));

    ASSERT_TRUE(listener.listen(path));
    auto asked = std::async(std::launch::async,
                            [&] { return platform::askOverSocket(path, kRequest, kAnswer, 10000); });
    ASSERT_TRUE(
        turnUntil([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(raises, 1);

    // A listener of another request answers nothing that counts.
    platform::RequestListener other("other\n", kAnswer, [] {});
    const std::string otherPath = folder.file("other");
    ASSERT_TRUE(other.listen(otherPath));
    auto refused = std::async(std::launch::async,
                              [&] { return platform::askOverSocket(otherPath, kRequest, kAnswer, 10000); });
    ASSERT_TRUE(
        turnUntil([&] { return refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(refused.get());
}

TEST(RequestSocket, AListenerThatDoesNotAnswerIsGivenUpOn) {
    testing_support::TempFolder folder;
    const std::string path = folder.file("socket");
    platform::RequestListener listener(kRequest, kAnswer, [] {});
    ASSERT_TRUE(listener.listen(path));
    // Its event loop never runs: the connection is queued and nothing comes back.
    EXPECT_FALSE(platform::askOverSocket(path, kRequest, kAnswer, 200));
}

TEST(DisplayName, EveryWayOfWritingOneDisplayIsOneName) {
    const auto x = [](std::string_view display) {
        return platform::displayName("xcb", display, "", "/run/user/1");
    };
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {":0", ":0.0"},   {":0", "unix:0"},       {":0", "unix:0.0"},
        {":0.0", ":0.1"}, {"host:0", "host:0.0"}, {"localhost:10.0", "localhost:10"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        EXPECT_FALSE(x(c.a).empty());
        EXPECT_EQ(x(c.a), x(c.b));
    }
    const struct {
        const char* a;
        const char* b;
    } different[] = {
        {":0", ":1"},
        {":1", ":10"},
        {":10", "localhost:10"},
        {"host:0", "other:0"},
    };
    for (const auto& c : different) {
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        EXPECT_NE(x(c.a), x(c.b));
    }

    const auto wayland = [](std::string_view socket) {
        return platform::displayName("wayland", "", socket, "/run/user/1");
    };
    EXPECT_EQ(wayland("wayland-0"), wayland("/run/user/1/wayland-0"));
    EXPECT_EQ(wayland(""), wayland("wayland-0"));
    EXPECT_NE(wayland("wayland-0"), wayland("wayland-1"));
    EXPECT_NE(wayland("wayland-0"), x(":0"));

    // Nothing to share: the tests' offscreen platform, or an X display not given.
    EXPECT_EQ(platform::displayName("offscreen", ":0", "wayland-0", "/run/user/1"), "");
    EXPECT_EQ(x(""), "");
}

}  // namespace
