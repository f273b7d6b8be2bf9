#include "journal_window/form3.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

#include "controls/command3d.h"
#include "controls/label.h"
#include "controls/panel3d.h"
#include "controls/picture_box.h"
#include "controls/twips.h"
#include "journal_window/form1.h"

namespace journal_window {
namespace {

using controls::twips;
using controls::twipsRect;

// The fixed dialog border drawn round the client area, since the window has no frame from the window
// manager.
constexpr int kBorder = 3;

QLabel* whiteLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                   double points) {
    QLabel* label = controls::makeLabel(parent, name, caption, place, Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(controls::sansFont(points));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

}  // namespace

Form3::Form3(platform::Host& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("Form3"));
    // It has no title to be known by.
    setAccessibleName(QStringLiteral("Wendle Journal 95"));
    // No title bar and, as a utility window, no task-bar button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setWindowIcon(controls::programIcon());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    createControls();
    const QRect client = twipsRect(1620, 1515, 5895, 3030);
    setFixedSize(client.size() + QSize(2 * kBorder, 2 * kBorder));
    move(client.topLeft() - QPoint(kBorder, kBorder));
}

Form3::~Form3() = default;

void Form3::createControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Form3Client"));
    client_->setGeometry(QRect(QPoint(kBorder, kBorder), twipsRect(0, 0, 5895, 3030).size()));

    auto* picture = new controls::PictureBox(QStringLiteral("logo"), client_);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setAccessibleName(QStringLiteral("Wendle Journal"));
    picture->setGeometry(twipsRect(-120, 0, 4935, 1095));
    whiteLabel(client_, "Label1", QStringLiteral("2.00"), twipsRect(4920, 240, 735, 735), 18);
    whiteLabel(client_, "Label2", QStringLiteral("Exclusively for the Windows 95 operating system."),
               twipsRect(240, 1080, 5415, 375), 12);

    SSCommand1 = new controls::Command3D(QStringLiteral("OK"), client_);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setGeometry(twipsRect(4320, 2280, 1095, 375));
    SSCommand1->setFont(controls::sansFont(8.25));
    SSCommand1->setFocus();
    connect(SSCommand1, &controls::Command3D::clicked, this, &Form3::SSCommand1_Click);

    // The open frame: the right edge, the bottom edge, the left edge below the logo and a short stretch of
    // the top edge right of the logo.
    struct LineEnds {
        const char* name;
        int x1, y1, x2, y2;
    };
    static const LineEnds kLines[] = {
        {"Line1", 5760, 120, 4800, 120},
        {"Line2", 5760, 2880, 5760, 120},
        {"Line3", 120, 2880, 5760, 2880},
        {"Line4", 120, 2880, 120, 960},
    };
    for (const LineEnds& l : kLines) {
        auto* line =
            new controls::Line(QPoint(twips(l.x1), twips(l.y1)), QPoint(twips(l.x2), twips(l.y2)), client_);
        line->setObjectName(QString::fromLatin1(l.name));
        // Lines are drawn on the window's own surface, behind the controls: the ends that reach under the
        // logo are hidden by it, so the frame stops below and right of the logo.
        line->lower();
    }
}

void Form3::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    controls::drawBevel(painter, rect(), true, kBorder);
    // Once the title window is on the screen, and not before, so that it comes as soon as it can.
    if (!painted_) {
        painted_ = true;
        QMetaObject::invokeMethod(this, &Form3::prepareJournal, Qt::QueuedConnection);
    }
}

void Form3::prepareJournal() {
    // Only its controls: nothing of the journal is read, locked or shown before OK, and it has no window
    // of its own on the screen (nor among those a screen reader lists) until OK shows it.
    if (leaving_ || prepared_) return;
    prepared_ = std::make_unique<Form1>(host_);
    // Drawn once off the screen: the first drawing of its controls lays them out and loads the glyphs of
    // their fonts, work that OK would otherwise wait for.
    prepared_->grab();
}

void Form3::SSCommand1_Click() {
    if (leaving_) return;
    // The title window goes first; the journal window's load, with its password question, comes after.
    leaving_ = true;
    hide();
    // The title window is unloaded, not only hidden: its window goes, and with it its place among the
    // program's windows that a screen reader lists. Its window is still delivering this click, so that
    // and the rest of OK run once the click has returned.
    QMetaObject::invokeMethod(this, &Form3::openJournal, Qt::QueuedConnection);
}

void Form3::openJournal() {
    destroy();
    journal_ = prepared_ ? std::move(prepared_) : std::make_unique<Form1>(host_);
    if (journal_->Load()) journal_->show();
}

void Form3::endOnRequest() {
    if (journal_)
        journal_->endOnRequest();
    else
        host_.endProgram();
}

void Form3::storeOnRequest() {
    if (journal_) journal_->storeOnRequest();
}

void Form3::closeEvent(QCloseEvent* event) {
    // OK is the only way on; a window manager that closes the title window anyway ends the program.
    event->accept();
    if (!leaving_) host_.endProgram();
}

}  // namespace journal_window
