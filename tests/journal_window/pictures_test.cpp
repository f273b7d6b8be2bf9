// The pictures of the two windows are drawn from PNG files made when the program is built, so that no SVG
// renderer is loaded at start: each must look as the SVG renderer draws its picture at the size and pixel
// ratio it is shown at, and a ratio that was not drawn for must still give a picture of the right size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/clickable_image.h"
#include "controls/picture_box.h"
#include "controls/pictures.h"
#include "journal_window/form3.h"
#include "tests/support/journal_window_fixture.h"

namespace {

QString svgOf(const QString& picture) {
    return QStringLiteral(WENDLE_PICTURES_DIR "/") + picture + QStringLiteral(".svg");
}

// `picture` drawn by the SVG renderer into `pixels` device pixels over `background`, the whole picture
// stretched into `place` (in device pixels).
QImage rendered(const QString& picture, QSize pixels, QRectF place, QColor background = Qt::transparent) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(svgOf(picture));
    EXPECT_TRUE(renderer.isValid()) << picture.toStdString();
    renderer.render(&painter, place);
    return image;
}

// The largest difference of any channel of any pixel, and the mean difference.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference difference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference d;
    long long sum = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < std::min(x.width(), y.width()); ++column) {
            for (int shift : {0, 8, 16, 24}) {
                const int c = std::abs(int((p[column] >> shift) & 0xff) - int((q[column] >> shift) & 0xff));
                d.largest = std::max(d.largest, c);
                sum += c;
            }
        }
    }
    d.mean = double(sum) / std::max(1, 4 * x.width() * x.height());
    return d;
}

// The PNG file rounds each colour of a half-transparent pixel: one or two steps, never more.
constexpr int kRounding = 2;

TEST(Pictures, EveryPictureOfTheWindowsLooksAsItsSvgDrawsIt) {
    testing_support::ScriptedHost host(QString::fromStdString(testing_support::TempFolder().path()));
    journal_window::Form3 title(host);
    // On the heap: GCC's sanitizer build otherwise takes the fixture's empty window for one that may need
    // destroying before it is made, and warns.
    const auto journal = std::make_unique<testing_support::JournalWindow>();
    ASSERT_TRUE(journal->load());
    int seen = 0;
    for (const QWidget* window :
         {static_cast<const QWidget*>(&title), static_cast<const QWidget*>(&*journal->form)}) {
        for (auto* box : window->findChildren<controls::PictureBox*>()) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + box->pictureName().toStdString());
            const QSize natural = QSvgRenderer(svgOf(box->pictureName())).defaultSize();
            const QImage expected = rendered(box->pictureName(), box->size(), QRectF(QPointF(0, 0), natural),
                                             box->palette().color(QPalette::Window));
            EXPECT_LE(difference(box->grab().toImage(), expected).largest, kRounding);
            ++seen;
        }
        for (auto* image : window->findChildren<controls::ClickableImage*>()) {
            SCOPED_TRACE(image->objectName().toStdString() + " " + image->pictureName().toStdString());
            // An image has no background of its own: it is drawn over its panel's.
            const QImage expected = rendered(image->pictureName(), image->size(), QRectF(image->rect()),
                                             image->parentWidget()->palette().color(QPalette::Window));
            EXPECT_LE(difference(image->grab().toImage(), expected).largest, kRounding);
            ++seen;
        }
    }
    // The logo in each window and the six command images.
    EXPECT_EQ(seen, 8);
}

TEST(Pictures, EachPixelRatioGetsAPictureOfItsOwnPixels) {
    const struct {
        const char* picture;
        QSize size;
        qreal ratio;
        bool drawnFor;  // a ratio the build draws: the SVG renderer's pixels, else a smooth scaling
    } cases[] = {
        {"notebook", QSize(31, 33), 1, true}, {"notebook", QSize(31, 33), 1.25, true},
        {"stop", QSize(31, 33), 1.5, true},   {"key", QSize(31, 33), 2, true},
        {"logo", QSize(350, 85), 3, true},    {"magnifier", QSize(31, 33), 1.75, false},
        {"logo", QSize(350, 85), 2.5, false}, {"eraser", QSize(40, 40), 1, false},
        {"floppy", QSize(20, 22), 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.ratio));
        const QPixmap pixmap = controls::picture(QString::fromLatin1(c.picture), c.size, c.ratio);
        const QSize pixels(qRound(c.size.width() * c.ratio), qRound(c.size.height() * c.ratio));
        ASSERT_EQ(pixmap.size(), pixels);
        EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio);
        const Difference d = difference(pixmap.toImage(), rendered(QString::fromLatin1(c.picture), pixels,
                                                                   QRectF(QPointF(0, 0), pixels)));
        if (c.drawnFor) {
            EXPECT_LE(d.largest, kRounding);
        } else {
            // Scaled from a larger drawing: soft at the edges, the same picture.
            EXPECT_LT(d.mean, 6.0);
        }
    }
    EXPECT_TRUE(controls::picture(QStringLiteral("no such picture"), QSize(31, 33), 1).isNull());
}

TEST(Pictures, TheProgramIconHasTheSizesTheWindowSystemIsHanded) {
    const QIcon icon = controls::programIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(sizes.contains(size));
        const QImage drawn = icon.pixmap(size, 1.0).toImage();
        ASSERT_EQ(drawn.size(), size);
        EXPECT_LE(
            difference(drawn, rendered(QStringLiteral("wendle-journal"), size, QRectF(QPointF(0, 0), size)))
                .largest,
            kRounding);
    }
}

}  // namespace
