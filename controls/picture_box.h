#pragma once

#include <QString>
#include <QWidget>

#include "controls/pictures.h"

namespace controls {

// Shows a picture (named as controls/pictures.h names them) at its natural size from the box's top-left
// corner, clipped by the box, on the box's background colour. No border.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(const QString& picture, QWidget* parent = nullptr);

    const QString& pictureName() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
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
