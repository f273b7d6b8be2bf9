#pragma once

#include <QProxyStyle>

// The platform's style with one change: the arrow of a menu bar's extension button (shown only when the
// menus do not fit, which in the journal window's fixed width they do) is the style's built-in picture.
// The style would otherwise read it from a PNG file by a route that first loads every image format
// plugin Qt has, SVG's among them, with Qt SVG behind it, while the journal window is being made.
class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
