#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

namespace controls {

// The sans-serif face that stands in for the old system font everywhere: metric-compatible, and always
// present after set-up.
QFont sansFont(double points, bool bold = false);

// A label of plain text (never rich text: entries show what was typed) with its name, place and
// alignment.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                  Qt::Alignment alignment);

}  // namespace controls
