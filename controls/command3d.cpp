#include "controls/command3d.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "controls/panel3d.h"

namespace controls {

Command3D::Command3D(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
}

void Command3D::setTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, colour);
    setPalette(p);
}

QSize Command3D::sizeHint() const { return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(16, 10); }

void Command3D::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button that has the focus, as the space bar does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Command3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = isDown();
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // The outline stands out against the panel the button lies on, whose face is the button's own.
    painter.setPen(outlineAgainst(palette(), colourBehind(*this)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    drawBevel(painter, rect().adjusted(1, 1, -1, -1), !sunken, 2, palette());

    QRect textArea = rect().adjusted(4, 4, -4, -4);
    if (sunken) textArea.translate(1, 1);
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textArea.adjusted(-1, 0, 1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace controls
