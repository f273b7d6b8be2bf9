#pragma once

#include <QEvent>
#include <QObject>

namespace bench_support {

// Counts the paints of the widget it filters (a text box), the end of a key's work.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace bench_support
