// The main of every benchmark program: one QApplication on the offscreen platform (or the one that
// WENDLE_BENCH_PLATFORM names) for the whole run, with the locale and the font of the program fixed, so
// that the figures do not depend on the machine's settings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include "bench/bench_support.h"

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// The offscreen platform warns on every window it shows that it cannot pass on size hints; in a loop that
// shows windows thousands of times that line would bury the figures.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support propagateSizeHints"))) return;
    qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    // WENDLE_BENCH_PLATFORM=xcb runs the benchmarks on a real X server (such as Xvfb), so that the user
    // actions are timed up to a paint that goes to the server.
    const QByteArray platform = qgetenv("WENDLE_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    qtDefaultHandler = qInstallMessageHandler(quietHandler);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    bench_support::useWindowFont();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
