#include "controls/pictures.h"

#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace controls {
namespace {

struct Drawing {
    QString file;
    QSize size;  // in the windows' pixels
    qreal ratio;
};

// The drawings of one picture, read from the names the build gave them: <width>x<height>@<ratio>x.png.
const std::vector<Drawing>& drawingsOf(const QString& name) {
    static QHash<QString, std::vector<Drawing>> known;
    const auto found = known.constFind(name);
    if (found != known.constEnd()) return *found;
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)@(\\d+(?:\\.\\d+)?)x\\.png$"));
    std::vector<Drawing> drawings;
    const QString folder = QStringLiteral(":/pictures/") + name;
    for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = pattern.match(file);
        if (!match.hasMatch()) continue;
        drawings.push_back({folder + QLatin1Char('/') + file,
                            QSize(match.captured(1).toInt(), match.captured(2).toInt()),
                            match.captured(3).toDouble()});
    }
    return *known.insert(name, std::move(drawings));
}

// Read as PNG and nothing else: left to guess, Qt's image reader first loads every image format plugin it
// has to ask each whether it reads the file, the SVG one among them, and with it Qt SVG.
QPixmap readPng(const QString& file) {
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

bool sameRatio(qreal a, qreal b) { return std::abs(a - b) < 0.001; }

QSize pixelsOf(QSize size, qreal ratio) {
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

QPixmap load(const QString& name, QSize size, qreal ratio) {
    const std::vector<Drawing>& drawings = drawingsOf(name);
    if (drawings.empty()) return {};
    const QSize wanted = pixelsOf(size, ratio);
    const Drawing* best = nullptr;
    for (const Drawing& drawing : drawings) {
        if (drawing.size == size && sameRatio(drawing.ratio, ratio)) {
            best = &drawing;
            break;
        }
        const QSize pixels = pixelsOf(drawing.size, drawing.ratio);
        const bool covers = pixels.width() >= wanted.width() && pixels.height() >= wanted.height();
        if (best == nullptr) {
            best = &drawing;
            continue;
        }
        const QSize bestPixels = pixelsOf(best->size, best->ratio);
        const bool bestCovers =
            bestPixels.width() >= wanted.width() && bestPixels.height() >= wanted.height();
        const qint64 area = qint64(pixels.width()) * pixels.height();
        const qint64 bestArea = qint64(bestPixels.width()) * bestPixels.height();
        // The smallest that covers the size wanted, or the largest while none does.
        if (covers ? (!bestCovers || area < bestArea) : (!bestCovers && area > bestArea)) best = &drawing;
    }
    QPixmap pixmap = readPng(best->file);
    if (pixmap.size() != wanted)
        pixmap = pixmap.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

QPixmap picture(const QString& name, QSize size, qreal ratio) {
    static QHash<QString, QPixmap> made;
    const QString key = name + QLatin1Char(' ') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char('@') + QString::number(ratio);
    const auto found = made.constFind(key);
    if (found != made.constEnd()) return *found;
    return *made.insert(key, load(name, size, ratio));
}

QSize naturalSize(const QString& name) {
    for (const Drawing& drawing : drawingsOf(name))
        if (sameRatio(drawing.ratio, 1)) return drawing.size;
    return {};
}

QIcon programIcon() {
    static const QIcon icon = [] {
        QIcon made;
        for (const Drawing& drawing : drawingsOf(QStringLiteral("wendle-journal")))
            made.addPixmap(readPng(drawing.file));
        return made;
    }();
    return icon;
}

}  // namespace controls
