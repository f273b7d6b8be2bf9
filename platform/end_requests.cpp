#include "platform/end_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends, for the handler, which can reach nothing else.
int gPipe[2] = {-1, -1};

extern "C" void onEndSignal(int signalNumber) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; this one adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

EndRequests::EndRequests(QObject* parent) : QObject(parent) {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default: they end the program, as before.
        std::perror("wendle-journal: pipe for the signals");
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndRequests::readPipe);
    for (int signalNumber : kSignals) setHandler(signalNumber, onEndSignal);
}

EndRequests::~EndRequests() {
    if (gPipe[0] < 0) return;
    for (int signalNumber : kSignals) setHandler(signalNumber, SIG_DFL);
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void EndRequests::readPipe() {
    unsigned char bytes[16];
    ssize_t got = 0;
    int last = 0;
    while ((got = ::read(gPipe[0], bytes, sizeof bytes)) > 0) last = bytes[got - 1];
    if (last != 0) emit requested(last);
}

}  // namespace platform
