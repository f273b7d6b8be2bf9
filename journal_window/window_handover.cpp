#include "journal_window/window_handover.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace journal_window {
namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
// A program that holds the journal answers within its event loop at once; one that does not answer in
// this time is treated as not there, and the second program says the journal is open.
constexpr int kWaitMs = 3000;

// The display the windows are on: ":0.0" and "unix:0" are the X display ":0" too.
QString displayName() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("xcb")) {
        QString display = qEnvironmentVariable("DISPLAY");
        if (display.startsWith(QStringLiteral("unix:"))) display.remove(0, 4);
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
        if (dot > colon) display.truncate(dot);
        return platform + QLatin1Char(' ') + display;
    }
    if (platform.startsWith(QStringLiteral("wayland")))
        return QStringLiteral("wayland ") +
               qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return {};
}

// The socket's path, or empty where there is no display to share or no folder to name it by.
QString socketPath(const std::string& folder) {
    const QString display = displayName();
    if (display.isEmpty()) return {};
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return {};
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QByteArray identity = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ' ' +
                                QByteArray::number(static_cast<qulonglong>(info.st_ino)) + ' ' +
                                display.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(24);
    return runtime + QStringLiteral("/wendle-journal-") + QString::fromLatin1(hash);
}

}  // namespace

WindowHandover::WindowHandover(std::function<void()> raise) : raise_(std::move(raise)) {}

WindowHandover::~WindowHandover() = default;

void WindowHandover::serve(const std::string& folder) {
    const QString path = socketPath(folder);
    if (path.isEmpty() || server_ != nullptr) return;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the folder lock is the only one to listen under this name, so a socket there is one
    // that an ended program left behind.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() != kRaise) {
                    socket->disconnectFromServer();
                    return;
                }
                raise_();
                socket->write(kRaised);
                socket->flush();
            });
        }
    });
}

bool WindowHandover::askToRaise(const std::string& folder) {
    const QString path = socketPath(folder);
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    }
    return socket.readLine() == kRaised;
}

}  // namespace journal_window
