#include "journal_window/window_handover.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#include "platform/request_socket.h"

namespace journal_window {
namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";

// The socket's path, or empty where there is no display to share or no folder to name it by.
std::string socketPath(const std::string& folder) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const std::string display = platform::displayName(
        QGuiApplication::platformName().toStdString(), qEnvironmentVariable("DISPLAY").toStdString(),
        qEnvironmentVariable("WAYLAND_DISPLAY").toStdString(), runtime.toStdString());
    if (display.empty()) return {};
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return {};
    const QByteArray identity = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ' ' +
                                QByteArray::number(static_cast<qulonglong>(info.st_ino)) + ' ' +
                                QByteArray::fromStdString(display);
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(24);
    return QFile::encodeName(runtime).toStdString() + "/wendle-journal-" + hash.toStdString();
}

}  // namespace

WindowHandover::WindowHandover(std::function<void()> raise) : raise_(std::move(raise)) {}

WindowHandover::~WindowHandover() = default;

void WindowHandover::serve(const std::string& folder) {
    if (listener_) return;
    const std::string path = socketPath(folder);
    if (path.empty()) return;
    // Whoever holds the folder lock is the only one to listen under this name, so a socket there is one
    // that an ended program left behind, and listen() replaces it.
    auto listener = std::make_unique<platform::RequestListener>(kRaise, kRaised, raise_);
    if (listener->listen(path)) listener_ = std::move(listener);
}

bool WindowHandover::askToRaise(const std::string& folder, int waitMs) {
    const std::string path = socketPath(folder);
    return !path.empty() && platform::askOverSocket(path, kRaise, kRaised, waitMs);
}

}  // namespace journal_window
