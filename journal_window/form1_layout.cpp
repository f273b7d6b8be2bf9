// The journal window's controls and menus: where each control lies, in what font and colours, made from one
// table.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "controls/announcer.h"
#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "controls/label.h"
#include "controls/option_group.h"
#include "controls/panel3d.h"
#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"
#include "controls/twips.h"
#include "journal_window/form1_controls.h"
#include "journal_window/record_text.h"
#include "store/code_page.h"
#include "store/entry_record.h"

namespace journal_window {
namespace {

enum class Kind { Picture, Label, Panel, Command, Option, TextBox, Image, StatusBar, ProgressBar };

// The colours of the window. The three of the palette are read from the window's palette as it is made;
// Inherit leaves the colour the control takes from its parent.
enum class Colour { Inherit, ButtonFace, WindowText, ButtonText, WindowGrey, LightGrey, HintBlue, White };

struct Control {
    const char* name;
    Kind kind;
    const char* parent;            // an earlier row, or nullptr for the window's background
    int left, top, width, height;  // in twips, within the parent
    const char* text;              // the caption; for a picture or an image, its file in :/pictures/
    const char* accessibleName;    // for a control whose caption does not say what it is
    double points;                 // the bold font's size; 0 keeps the window's font
    Colour background;
    Colour foreground;
    Qt::Alignment alignment;  // of a label's caption
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

using enum Kind;
using enum Colour;

// In the order of the tab sequence; the pictures and labels of the top come first so that the status bar
// and the position bar in front of it lie above everything else.
// One control a row, as the layout is read: the formatter leaves the table alone.
// clang-format off
const Control kControls[] = {
    {"Picture1", Picture, nullptr, -120, 0, 5055, 1095,  //
     "logo", "Wendle Journal", 0, WindowGrey, Inherit, {}},
    {"Label2", Label, nullptr, 4920, 480, 4455, 495,  //
     "2.00 For Windows", nullptr, 18, Inherit, ButtonText, kLeft},
    {"Label9", Label, nullptr, 8160, 480, 735, 495,  //
     "95", nullptr, 18, Inherit, White, kLeft},
    {"Panel3D1", Panel, nullptr, 360, 1200, 8775, 735,  //
     nullptr, nullptr, 0, ButtonFace, WindowText, {}},
    {"Panel3D2", Panel, nullptr, 360, 1920, 8055, 3255,  //
     nullptr, nullptr, 0, ButtonFace, WindowText, {}},
    // The hint line: what the control under the pointer does.
    {"Label1", Label, "Panel3D2", 240, 2880, 7575, 255,  //
     nullptr, nullptr, 0, Inherit, HintBlue, kCentre},
    {"labelDay", Label, "Panel3D1", 120, 120, 3615, 495,  //
     nullptr, nullptr, 24, Inherit, Inherit, kLeft},
    {"labelDate", Label, "Panel3D1", 3960, 120, 4695, 495,  //
     nullptr, nullptr, 24, Inherit, Inherit, kRight},
    {"Panel3D4", Panel, nullptr, 360, 5160, 8055, 735,  //
     nullptr, nullptr, 0, ButtonFace, WindowText, {}},
    {"cmdPrevious", Command, "Panel3D4", 120, 120, 3975, 495,  //
     "<<< Go to previous entry", nullptr, 0, Inherit, WindowText, {}},
    {"cmdNext", Command, "Panel3D4", 4080, 120, 3855, 495,  //
     "Go to next entry >>>", nullptr, 0, Inherit, WindowText, {}},
    {"SSPanel1", Panel, nullptr, 8400, 1920, 735, 3975,  //
     nullptr, nullptr, 0, LightGrey, WindowText, {}},
    {"Option1", Option, "Panel3D2", 6480, 600, 255, 255,  //
     nullptr, "Very Good", 0, Inherit, Inherit, {}},
    {"Option2", Option, "Panel3D2", 6480, 960, 255, 255,  //
     nullptr, "Good", 0, Inherit, Inherit, {}},
    {"Option3", Option, "Panel3D2", 6480, 1320, 255, 255,  //
     nullptr, "Average", 0, Inherit, Inherit, {}},
    {"Option4", Option, "Panel3D2", 6480, 1680, 255, 255,  //
     nullptr, "Bad", 0, Inherit, Inherit, {}},
    {"Option5", Option, "Panel3D2", 6480, 2040, 255, 255,  //
     nullptr, "Very Bad", 0, Inherit, Inherit, {}},
    {"Label3", Label, "Panel3D2", 6480, 240, 1335, 255,  //
     "Rate the Day:", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"Label4", Label, "Panel3D2", 6720, 600, 1095, 255,  //
     "Very Good", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"Label5", Label, "Panel3D2", 6720, 960, 1215, 255,  //
     "Good", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"Label6", Label, "Panel3D2", 6720, 1320, 1215, 255,  //
     "Average", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"Label7", Label, "Panel3D2", 6720, 1680, 1215, 255,  //
     "Bad", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"Label8", Label, "Panel3D2", 6720, 2040, 1215, 255,  //
     "Very Bad", nullptr, 0, ButtonFace, ButtonText, kLeft},
    {"cmdLifeGraph", Command, "Panel3D2", 6480, 2400, 1335, 375,  //
     "Life-Graph", nullptr, 0, Inherit, WindowText, {}},
    {"Text3", TextBox, "Panel3D2", 240, 240, 6015, 2535,  //
     nullptr, "Entry text", 0, Inherit, Inherit, {}},
    {"cmdAdd", Image, "SSPanel1", 120, 120, 470, 490,  //
     "notebook", "New entry", 0, Inherit, Inherit, {}},
    {"cmdDelete", Image, "SSPanel1", 120, 720, 465, 495,  //
     "eraser", "Delete entry", 0, Inherit, Inherit, {}},
    {"cmdSave", Image, "SSPanel1", 120, 1320, 465, 495,  //
     "floppy", "Save entry", 0, Inherit, Inherit, {}},
    {"Image1", Image, "SSPanel1", 120, 2040, 465, 495,  //
     "key", "Set password", 0, Inherit, Inherit, {}},
    {"cmdSearch", Image, "SSPanel1", 120, 2640, 465, 495,  //
     "magnifier", "Search entries", 0, Inherit, Inherit, {}},
    {"cmdExit", Image, "SSPanel1", 120, 3360, 465, 495,  //
     "stop", "Save and exit", 0, Inherit, Inherit, {}},
    {"StatusBar1", StatusBar, nullptr, 0, 6135, 9525, 390,  //
     nullptr, nullptr, 0, Inherit, Inherit, {}},
    {"ProgressBar1", ProgressBar, nullptr, 4560, 6240, 4575, 255,  //
     nullptr, "Position in the journal", 0, Inherit, Inherit, {}},
};
// clang-format on

QColor colourOf(Colour colour, const QPalette& window) {
    switch (colour) {
        case ButtonFace: return window.color(QPalette::Button);
        case WindowText: return window.color(QPalette::WindowText);
        case ButtonText: return window.color(QPalette::ButtonText);
        case WindowGrey: return QColor(128, 128, 128);
        case LightGrey: return QColor(192, 192, 192);
        case HintBlue: return QColor(0, 0, 255);
        case White: return QColor(Qt::white);
        case Inherit: break;
    }
    return {};
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    widget.setPalette(p);
}

// Makes the control of one row in `parent`, named and placed, in its font and colours.
QWidget* place(const Control& row, QWidget* parent, const QPalette& window) {
    const QString text = row.text ? QString::fromLatin1(row.text) : QString();
    const QString& picture = text;
    const QString accessibleName = row.accessibleName ? QString::fromLatin1(row.accessibleName) : QString();
    const QRect rect = controls::twipsRect(row.left, row.top, row.width, row.height);
    QWidget* made = nullptr;
    switch (row.kind) {
        case Picture: made = new controls::PictureBox(picture, parent); break;
        case Label: made = controls::makeLabel(parent, row.name, text, rect, row.alignment); break;
        case Panel: made = new controls::Panel3D(parent); break;
        case Command: made = new controls::Command3D(text, parent); break;
        case Option: made = new controls::OptionButton(parent); break;
        case TextBox: made = new controls::TextBox(parent); break;
        case Image: made = new controls::ClickableImage(picture, accessibleName, parent); break;
        case StatusBar: made = new controls::StatusBar(parent); break;
        case ProgressBar: made = new controls::ProgressBar(parent); break;
    }
    made->setObjectName(QString::fromLatin1(row.name));
    made->setGeometry(rect);
    if (row.kind != Image && !accessibleName.isEmpty()) made->setAccessibleName(accessibleName);
    if (row.points != 0) made->setFont(controls::sansFont(row.points, true));
    if (row.background != Inherit) controls::fillBackground(*made, colourOf(row.background, window));
    if (row.foreground != Inherit) {
        const QColor colour = colourOf(row.foreground, window);
        if (auto* command = qobject_cast<controls::Command3D*>(made)) {
            command->setTextColour(colour);
        } else {
            setTextColour(*made, colour);
        }
    }
    return made;
}

void createMenus(QMainWindow& window, Form1Controls& c) {
    QMenuBar* bar = window.menuBar();
    // The menu bar belongs to the window's layout, so it stays in the window even on desktops with a
    // global menu.
    bar->setNativeMenuBar(false);
    // The menu bar is drawn in the platform's menu font, as its drop-down menus are, not in the window's
    // bold font that the controls take. Every property is marked as set, or the window's bold would be
    // merged back in.
    QFont menuFont = QApplication::font(bar);
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    bar->setFont(menuFont);
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    c.mnuFile = bar->addMenu(QStringLiteral("&File"));
    c.mnuFile->setObjectName(QStringLiteral("mnuFile"));
    c.mnuFileNew = item(c.mnuFile, "mnuFileNew", QStringLiteral("&New Entry"));
    c.mnuFileSave = item(c.mnuFile, "mnuFileSave", QStringLiteral("&Save Entry"));
    c.mnuFileDelete = item(c.mnuFile, "mnuFileDelete", QStringLiteral("&Delete Entry"));
    c.mnuFilePrint = item(c.mnuFile, "mnuFilePrint", QStringLiteral("&Print..."));
    c.mnuFileExit = item(c.mnuFile, "mnuFileExit", QStringLiteral("E&xit"));
    c.mnuPassword = bar->addMenu(QStringLiteral("&Password Options"));
    c.mnuPassword->setObjectName(QStringLiteral("mnuPassword"));
    c.mnuPasswordDisablePassword =
        item(c.mnuPassword, "mnuPasswordDisablePassword", QStringLiteral("&Disable Password"));
    c.mnuPasswordSetPassword = item(c.mnuPassword, "mnuPasswordSetPassword", QStringLiteral("&Set Password"));
    c.mnuPasswordEncryptJournal =
        item(c.mnuPassword, "mnuPasswordEncryptJournal", QStringLiteral("&Encrypt Journal..."));
    createFindMenu(*bar, c);
    c.mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    c.mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    c.mnuHelpKeys = item(c.mnuHelp, "mnuHelpKeys", QStringLiteral("&Keys..."));
}

}  // namespace

Form1Controls createControls(QMainWindow& window) {
    Form1Controls c;
    c.background = new QWidget(&window);
    c.background->setObjectName(QStringLiteral("Form1Background"));
    c.background->setFixedSize(controls::twipsRect(0, 0, 9525, 6525).size());
    controls::fillBackground(*c.background, colourOf(WindowGrey, window.palette()));
    c.background->setMouseTracking(true);
    window.setCentralWidget(c.background);

    std::map<std::string_view, QWidget*> made;
    for (const Control& row : kControls)
        made[row.name] = place(row, row.parent ? made.at(row.parent) : c.background, window.palette());
    auto bind = [&made](auto*& member, const char* name) {
        member = qobject_cast<std::remove_reference_t<decltype(member)>>(made.at(name));
        Q_ASSERT(member != nullptr);
    };
    bind(c.Picture1, "Picture1");
    bind(c.Label2, "Label2");
    bind(c.Label9, "Label9");
    bind(c.Panel3D1, "Panel3D1");
    bind(c.labelDay, "labelDay");
    bind(c.labelDate, "labelDate");
    bind(c.Panel3D2, "Panel3D2");
    bind(c.Text3, "Text3");
    bind(c.Label1, "Label1");
    bind(c.Label3, "Label3");
    for (int i = 0; i < 5; ++i) {
        bind(c.options[i], ("Option" + std::to_string(i + 1)).c_str());
        bind(c.optionLabels[i], ("Label" + std::to_string(i + 4)).c_str());
    }
    bind(c.cmdLifeGraph, "cmdLifeGraph");
    bind(c.Panel3D4, "Panel3D4");
    bind(c.cmdPrevious, "cmdPrevious");
    bind(c.cmdNext, "cmdNext");
    bind(c.SSPanel1, "SSPanel1");
    bind(c.cmdAdd, "cmdAdd");
    bind(c.cmdDelete, "cmdDelete");
    bind(c.cmdSave, "cmdSave");
    bind(c.Image1, "Image1");
    bind(c.cmdSearch, "cmdSearch");
    bind(c.cmdExit, "cmdExit");
    bind(c.StatusBar1, "StatusBar1");
    bind(c.ProgressBar1, "ProgressBar1");
    // Each move is said in one sentence from within the status bar: the entry, its date and its rating.
    // The window is named without the position, and the position bar tells no change of its own, so
    // that the position is not heard twice.
    c.announcer = new controls::Announcer(c.StatusBar1);
    c.announcer->setObjectName(QStringLiteral("announcer"));
    window.setAccessibleName(QStringLiteral("Wendle Journal"));
    c.ProgressBar1->setTellsChanges(false);

    // The five options are one group for a screen reader, labelled by the caption above them.
    new controls::OptionGroup(QStringLiteral("Rate the Day"), c.Label3,
                              std::vector<QAbstractButton*>(c.options.begin(), c.options.end()));

    // What is typed or pasted is shown as the record will hold it: CR LF line breaks, and only characters
    // of the code page.
    c.Text3->setInputFilter(textForEntry);
    // A typed character the record cannot hold is refused and told of, not turned into "?" unseen.
    c.Text3->setCanKeep(store::codePageHoldsCharacter);
    // The box holds what the record holds, so that nothing typed or pasted is cut off unseen at the store.
    c.Text3->setLimit(store::EntryRecord::kEntryTextWidth, storedLength);
    // Tab and Shift+Tab move on, as in every other control; a tab in a stored or pasted text stays.
    c.Text3->setTabChangesFocus(true);
    c.ProgressBar1->setMinimum(1);

    QWidget::setTabOrder(c.cmdPrevious, c.cmdNext);
    QWidget::setTabOrder(c.cmdNext, c.options[0]);
    for (int i = 0; i + 1 < 5; ++i) QWidget::setTabOrder(c.options[i], c.options[i + 1]);
    QWidget::setTabOrder(c.options[4], c.cmdLifeGraph);
    QWidget::setTabOrder(c.cmdLifeGraph, c.Text3);

    createMenus(window, c);
    return c;
}

}  // namespace journal_window
