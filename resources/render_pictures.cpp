// Draws one of the program's SVG pictures into PNG files while the program is built, so that the program
// shows its pictures without loading an SVG renderer when it starts:
//   wendle-render-pictures <picture.svg> <folder> <width>x<height>@<ratio> ...
// writes <folder>/<width>x<height>@<ratio>x.png for each size given, the size in the windows' pixels and
// the image that many times larger in each direction, rounded, for a screen of that pixel ratio. Ends
// with status 1 and a line on standard error where the picture cannot be read or a file written.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int failWith(const QString& message) {
    std::fprintf(stderr, "wendle-render-pictures: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // No display is needed, and none may be used: the build runs where there is none. The stop sign's word
    // is text, which needs the application's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return failWith(QStringLiteral("usage: wendle-render-pictures picture.svg folder WxH@ratio ..."));
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) return failWith(arguments.at(1) + QStringLiteral(": not a picture"));
    const QString folder = arguments.at(2);
    if (!QDir().mkpath(folder)) return failWith(folder + QStringLiteral(": cannot make the folder"));
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)@(\\d+(?:\\.\\d+)?)$"));
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        const QRegularExpressionMatch size = sizePattern.match(arguments.at(i));
        if (!size.hasMatch()) return failWith(arguments.at(i) + QStringLiteral(": not WxH@ratio"));
        const double ratio = size.captured(3).toDouble();
        const QSize pixels(qRound(size.captured(1).toInt() * ratio),
                           qRound(size.captured(2).toInt() * ratio));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        const QString file = folder + QLatin1Char('/') + arguments.at(i) + QStringLiteral("x.png");
        if (!image.save(file, "PNG")) return failWith(file + QStringLiteral(": cannot write it"));
    }
    return 0;
}
