#pragma once

#include <QString>
#include <QWidget>

namespace controls {

// An icon (a picture named as controls/pictures.h names them) stretched to the control's size that runs a
// command on a click. Disabled, it runs nothing and is drawn faded. It has no place in the tab order; its
// accessible name says what it does.
class ClickableImage : public QWidget {
    Q_OBJECT
public:
    ClickableImage(const QString& picture, const QString& accessibleName, QWidget* parent = nullptr);

    const QString& pictureName() const { return picture_; }

    // Runs the command as a click does: nothing while disabled. For a screen reader's press action and
    // the keyboard shortcut of a command.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString picture_;
    bool pressed_ = false;
};

}  // namespace controls
