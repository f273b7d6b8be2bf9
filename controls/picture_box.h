#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace controls {

// The program's icon, for the frame of each of its windows. Every window shares the one icon: on X each
// new window hands the window manager the icon drawn at several sizes, which from the picture takes
// milliseconds, and the shared icon draws each size only the first time.
QIcon programIcon();

// Shows a picture at its natural size from the box's top-left corner, clipped by the box, on the box's
// background colour. No border.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(const QString& picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* renderer_;
};

// A straight line between two points of the parent, drawn one pixel wide in the window-text colour.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QPoint from, QPoint to, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace controls
