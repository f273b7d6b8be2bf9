#include "app/display_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Whether one of the folders Qt loads platform plugins from holds its Wayland plugin: the folder of
// QT_QPA_PLATFORM_PLUGIN_PATH, and "platforms" in each of the library paths (Qt's own plugin folder and
// those of QT_PLUGIN_PATH).
bool waylandPluginInstalled() {
    QStringList folders =
        qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

}  // namespace

std::string missingDisplaySupport(int argc, char** argv) {
    // Only a Wayland session without an X display: there Qt can show windows through its Wayland plugin
    // alone, which is a package of its own.
    if (isSet("DISPLAY") || !isSet("WAYLAND_DISPLAY")) return {};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) return {};
    }
    // A platform chosen other than these two (offscreen, vnc) needs neither.
    for (const QString& platform :
         qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        if (!name.startsWith(QStringLiteral("wayland")) && name != QStringLiteral("xcb")) return {};
    }
    if (waylandPluginInstalled()) return {};
    return "cannot show the windows on the Wayland display " + std::string(std::getenv("WAYLAND_DISPLAY")) +
           ": Qt's Wayland plugin is not installed (the package qt6-wayland), and there is no X display for "
           "XWayland (DISPLAY is not set)";
}
