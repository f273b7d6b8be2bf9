#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) as a request to end the
// program, told by `requested` in the event loop, so that the program can store what was typed and end
// normally. The handler only writes the signal's number into a pipe that the event loop reads: nothing else
// is safe in a signal handler. One at a time in a process; the handlers go back to the default with it.
class EndRequests : public QObject {
    Q_OBJECT
public:
    explicit EndRequests(QObject* parent = nullptr);
    ~EndRequests() override;

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
