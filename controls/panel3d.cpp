#include "controls/panel3d.h"

#include <QPainter>
#include <QPalette>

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
    drawBevel(painter, rect(), true, 1);
}

void drawBevel(QPainter& painter, const QRect& rect, bool raised, int width) {
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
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

}  // namespace controls
