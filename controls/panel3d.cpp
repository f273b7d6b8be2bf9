#include "controls/panel3d.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace controls {

Panel3D::Panel3D(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void Panel3D::setBackground(const QColor& colour) { fillBackground(*this, colour); }

void fillBackground(QWidget& widget, const QColor& colour) {
    widget.setAutoFillBackground(true);
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, colour);
    widget.setPalette(p);
}

void Panel3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(outlineAgainst(palette(), colourBehind(*this)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    drawBevel(painter, rect().adjusted(1, 1, -1, -1), true, 1, palette());
}

void drawBevel(QPainter& painter, const QRect& rect, bool raised, int width, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = raised ? light : dark;
    const QColor bottomRight = raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        const QRect r = rect.adjusted(i, i, -i - 1, -i - 1);
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

namespace {

double luminance(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor outlineAgainst(const QPalette& palette, const QColor& behind) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor shadow = palette.color(QPalette::Shadow);
    return contrastRatio(text, behind) >= contrastRatio(shadow, behind) ? text : shadow;
}

QColor colourBehind(const QWidget& widget) {
    const QWidget* under = widget.isWindow() ? &widget : widget.parentWidget();
    return under->palette().color(under->backgroundRole());
}

}  // namespace controls
