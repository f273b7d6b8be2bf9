// Every drawn control stands out from what it lies on, in a dark desktop's palette as in a light one: its
// outline, read from the picture of the control, has at least the contrast of 3 to 1 that the
// accessibility guidelines ask of a control's edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <functional>
#include <memory>

#include "controls/command3d.h"
#include "controls/option_group.h"
#include "controls/panel3d.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "tests/support/dark_palette.h"

namespace {

constexpr double kLeastContrast = 3.0;
// The journal window's own grey, the same in every palette.
const QColor kWindowGrey(128, 128, 128);

struct Palette {
    const char* name;
    std::function<QPalette()> make;
};

const Palette kPalettes[] = {
    {"light", [] { return QApplication::style()->standardPalette(); }},
    {"dark", testing_support::darkPalette},
};

// A window of the journal's grey in the palette, with a 3-D panel on it in the palette's face, as the
// journal window lays them out.
struct Scene {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    controls::Panel3D* panel = nullptr;

    explicit Scene(const QPalette& palette) {
        window->setPalette(palette);
        window->resize(400, 200);
        controls::fillBackground(*window, kWindowGrey);
        panel = new controls::Panel3D(window.get());
        panel->setBackground(palette.color(QPalette::Button));
        panel->setGeometry(10, 10, 300, 120);
    }
};

// The least contrast against `behind` of the pixels at the middle of each edge of `area` in `picture`,
// taking at each edge the best of its outermost two pixels.
double edgeContrast(const QImage& picture, const QRect& area, const QColor& behind) {
    const QPoint middle = area.center();
    const QPoint edges[4][2] = {
        {{area.left(), middle.y()}, {area.left() + 1, middle.y()}},
        {{area.right(), middle.y()}, {area.right() - 1, middle.y()}},
        {{middle.x(), area.top()}, {middle.x(), area.top() + 1}},
        {{middle.x(), area.bottom()}, {middle.x(), area.bottom() - 1}},
    };
    double least = 21;
    for (const auto& edge : edges) {
        double best = 1;
        for (const QPoint& at : edge)
            best = std::max(best, controls::contrastRatio(picture.pixelColor(at), behind));
        least = std::min(least, best);
    }
    return least;
}

TEST(DarkPalette, EveryDrawnControlStandsOutFromWhatItLiesOn) {
    for (const Palette& p : kPalettes) {
        SCOPED_TRACE(p.name);
        const QPalette palette = p.make();
        const QColor face = palette.color(QPalette::Button);
        Scene scene(palette);
        auto* button = new controls::Command3D(QStringLiteral("Life-Graph"), scene.panel);
        button->setGeometry(10, 10, 100, 25);
        auto* option = new controls::OptionButton(scene.panel);
        option->setGeometry(10, 50, 17, 17);
        auto* bar = new controls::ProgressBar(scene.window.get());
        bar->setGeometry(10, 150, 300, 17);
        bar->setValue(50);
        auto* status = new controls::StatusBar(scene.window.get());
        status->setGeometry(0, 174, 400, 26);
        scene.window->show();

        EXPECT_GE(edgeContrast(scene.panel->grab().toImage(), scene.panel->rect(), kWindowGrey),
                  kLeastContrast)
            << "the 3-D panel on the window";
        EXPECT_GE(edgeContrast(button->grab().toImage(), button->rect(), face), kLeastContrast)
            << "the 3-D button on its panel";
        // The round button: the ring, across the circle's middle line.
        const QImage circle = option->grab().toImage();
        const QRect ring = option->circle();
        double best = 1;
        for (int x = ring.left(); x < ring.left() + 3; ++x)
            best = std::max(best, controls::contrastRatio(circle.pixelColor(x, ring.center().y()), face));
        EXPECT_GE(best, kLeastContrast) << "the rating circle on its panel";
        EXPECT_GE(edgeContrast(bar->grab().toImage(), bar->rect(), kWindowGrey), kLeastContrast)
            << "the progress bar on the window";
        const QImage statusPicture = status->grab().toImage();
        EXPECT_GE(controls::contrastRatio(statusPicture.pixelColor(200, 0), kWindowGrey), kLeastContrast)
            << "the status bar's top edge under the window";
    }
}

}  // namespace
