// The baseline of the start rows of scripts/bench-outside: the least a Qt 6 program of this machine does to
// put a window on the screen, and a second one on a click. It shows an empty window of the title window's
// size and place; a click in it hides it and shows an empty window of the journal window's size, as OK
// does. Run it with RESOURCE_NAME=wendle-journal, so that the timer counts its windows as the program's.
#include <QApplication>
#include <QWidget>

namespace {

class FirstWindow : public QWidget {
protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        hide();
        second_.resize(635, 453);
        second_.show();
    }

private:
    QWidget second_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstWindow first;
    first.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    first.setGeometry(105, 98, 399, 208);
    first.show();
    return QApplication::exec();
}
