// SIGTERM, SIGHUP and SIGINT reach the event loop as a request to end, and the program lives on to act
// on it; without the watcher they end the program as before.
#include "platform/end_requests.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QSignalSpy>

namespace {

class EndRequestsTest : public testing::TestWithParam<int> {};

TEST_P(EndRequestsTest, ASignalIsARequestInTheEventLoop) {
    platform::EndRequests requests;
    QSignalSpy spy(&requests, &platform::EndRequests::requested);
    ASSERT_EQ(::raise(GetParam()), 0);
    // The handler only wrote into the pipe: nothing is told until the event loop reads it.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequestsTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGHUP ? "SIGHUP"
                                                                       : "SIGINT");
                         });

TEST(EndRequests, TheDefaultComesBackWithTheWatcher) {
    { platform::EndRequests requests; }
    struct sigaction action {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

}  // namespace
