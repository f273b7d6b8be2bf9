#include "controls/picture_box.h"

#include <QPainter>
#include <QSvgRenderer>

namespace controls {

PictureBox::PictureBox(const QString& picture, QWidget* parent)
    : QWidget(parent), renderer_(new QSvgRenderer(picture, this)) {
    setAutoFillBackground(true);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&painter, QRectF(QPointF(0, 0), renderer_->defaultSize()));
}

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent) {
    setGeometry(QRect(from, to).normalized().adjusted(0, 0, 1, 1));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

}  // namespace controls
