#include "graph/form2.h"

#include <QCloseEvent>
#include <QLabel>
#include <QShortcut>
#include <cmath>
#include <iterator>

#include "controls/announcer.h"
#include "controls/command3d.h"
#include "controls/label.h"
#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "controls/twips.h"
#include "graph/journal_view.h"

namespace graph {
namespace {

using controls::twips;
using controls::twipsRect;

}  // namespace

Form2::Form2(JournalView& journal, QWidget* parent) : QWidget(parent, Qt::Window), journal_(journal) {
    setObjectName(QStringLiteral("Form2"));
    // Closing unloads the window; the journal window keeps only a guarded pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Wendle Journal 95 - Life-Graph"));
    setWindowIcon(controls::programIcon());
    // The window's own font, whatever the application's: the captions are laid out for it.
    setFont(controls::sansFont(8.25, false));
    createControls();
    // The default sizable frame; the geometry of a top-level widget is that of its client area.
    setGeometry(twipsRect(630, 1545, 6765, 2460));
}

Form2::~Form2() = default;

void Form2::createControls() {
    Label1 = controls::makeLabel(this, "Label1",
                                 QStringLiteral("Just a quick graph to show you how your days average out!"),
                                 twipsRect(0, 0, 6735, 375), Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(controls::sansFont(9.75, true));
    Label6 = controls::makeLabel(this, "Label6", QStringLiteral("Very Bad"), twipsRect(840, 480, 735, 255),
                                 Qt::AlignHCenter | Qt::AlignTop);
    Label5 = controls::makeLabel(this, "Label5", QStringLiteral("Bad"), twipsRect(2400, 840, 495, 255),
                                 Qt::AlignHCenter | Qt::AlignTop);
    Label4 = controls::makeLabel(this, "Label4", QStringLiteral("Average"), twipsRect(3480, 480, 975, 255),
                                 Qt::AlignHCenter | Qt::AlignTop);
    Label3 = controls::makeLabel(this, "Label3", QStringLiteral("Good"), twipsRect(4800, 840, 975, 255),
                                 Qt::AlignHCenter | Qt::AlignTop);
    Label2 = controls::makeLabel(this, "Label2", QStringLiteral("Very Good"), twipsRect(5520, 480, 1095, 255),
                                 Qt::AlignRight | Qt::AlignTop);

    // The ticks rise from the bar's top edge to their labels. Made before the bar, so that the bar's edge
    // lies over their foot.
    struct Tick {
        const char* name;
        int x, fromY, toY;
    };
    static const Tick kTicks[] = {
        {"Line5", 1200, 1320, 840},  {"Line4", 2640, 1320, 1200}, {"Line3", 3960, 1320, 840},
        {"Line2", 5280, 1320, 1200}, {"Line1", 6600, 1320, 840},
    };
    QLabel* const under[] = {Label6, Label5, Label4, Label3, Label2};
    for (size_t i = 0; i < std::size(kTicks); ++i) {
        const Tick& t = kTicks[i];
        auto* line =
            new controls::Line(QPoint(twips(t.x), twips(t.fromY)), QPoint(twips(t.x), twips(t.toY)), this);
        line->setObjectName(QString::fromLatin1(t.name));
        scale_.emplace_back(line, under[i]);
    }

    ProgressBar1 = new controls::ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Sum of the day ratings"));
    ProgressBar1->setGeometry(twipsRect(0, 1320, 6735, 495));
    // The scale's words label the bar.
    for (QLabel* word : {Label6, Label5, Label4, Label3, Label2}) word->setBuddy(ProgressBar1);
    announcer_ = new controls::Announcer(this);
    announcer_->setObjectName(QStringLiteral("announcer"));

    SSCommand1 = new controls::Command3D(QStringLiteral("Exit Graph"), this);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setGeometry(twipsRect(5280, 1920, 1455, 495));
    connect(SSCommand1, &controls::Command3D::clicked, this, &Form2::SSCommand1_Click);
    // Escape leaves the graph as Exit Graph does.
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, SSCommand1, &controls::Command3D::click);
}

void Form2::describeResult() {
    const controls::ProgressBar& bar = *ProgressBar1;
    // Where the filled part ends, as it is drawn inside the bar's border.
    const int inside = bar.width() - 4;
    const double end = bar.x() + 2 + inside * bar.fraction();
    QLabel* nearest = nullptr;
    double distance = 0;
    for (const auto& [tick, word] : scale_) {
        const double from = std::abs(tick->x() - end);
        if (nearest == nullptr || from < distance) {
            nearest = word;
            distance = from;
        }
    }
    const QString text = QStringLiteral("%1 on a scale from %2 to %3, nearest %4")
                             .arg(bar.value())
                             .arg(bar.minimum())
                             .arg(bar.maximum())
                             .arg(nearest->text());
    ProgressBar1->setAccessibleDescription(text);
    announcer_->announce(text);
}

QString Form2::resultText() const { return announcer_->text(); }

void Form2::SSCommand1_Click() { close(); }

void Form2::closeEvent(QCloseEvent* event) {
    // Exit Graph and the frame's close box alike bring the journal window back, then this window goes.
    journal_.showJournal();
    event->accept();
}

}  // namespace graph
