// Where the controls of the two windows stand, how they are lettered and coloured, the menus and the tab
// order. Places are written in twips, as the layout is given; Qt lays them out at 15 twips a pixel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>

#include "journal_window/form1.h"
#include "journal_window/form3.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::JournalTest;

// Converts twips to whole pixels at 15 to one, rounding each of the four numbers on its own to the
// nearest pixel. A size that is not a multiple of 15 therefore still has one exact answer:
// cmdAdd's 470 by 490 becomes 31 by 33 pixels, the same as its neighbours' 465 by 495. A negative
// place keeps its sign, so -120 gives -8.
QRect pixels(int left, int top, int width, int height) {
    auto px = [](int twips) { return static_cast<int>(std::lround(twips / 15.0)); };
    return QRect(px(left), px(top), px(width), px(height));
}

// One expected control. The sizes are in twips, and left and top count from the parent named here,
// not from the window. The value of bold matters only when points is not 0; with points at 0 both
// size and weight are taken from the window's defaults given to checkPlaces.
struct Place {
    const char* name;
    const char* parent;
    int left, top, width, height;
    double points = 0;  // 0: the window's font
    bool bold = true;
    int alignment = 0;  // the horizontal alignment of a label; 0 where there is none
};

// Compares each row with the live widget of that name. The window must already be shown, since
// isVisible() is false for a child of a hidden window. An ASSERT that fails returns from this
// function only: the rows after it go unchecked, while the calling test carries on with its next
// statement.
void checkPlaces(const QWidget& window, std::initializer_list<Place> places, double windowPoints,
                 bool windowBold) {
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // The search goes down through all levels below the window, so finding the name says
        // nothing about where the widget sits. The parent's name is compared separately, because
        // the geometry below means something only relative to the right parent.
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        // geometry() is relative to the parent widget. Option1 at 6480, 600 is thus expected at
        // 432, 40 inside Panel3D2, 17 pixels square.
        EXPECT_EQ(widget->geometry(), pixels(p.left, p.top, p.width, p.height));
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(widget->font().family(), QStringLiteral("Liberation Sans"));
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), p.points != 0 ? p.points : windowPoints);
        EXPECT_EQ(widget->font().bold(), p.points != 0 ? p.bold : windowBold);
        if (p.alignment != 0) {
            auto* label = qobject_cast<QLabel*>(widget);
            ASSERT_NE(label, nullptr);
            // The mask drops the vertical flags, so a label that is also centred vertically still
            // compares equal to a plain left, right or centre.
            EXPECT_EQ(static_cast<int>(label->alignment() & Qt::AlignHorizontal_Mask), p.alignment);
        }
    }
}

// Reads the colour the widget's palette holds for a role, not what is painted on the screen. A
// missing widget is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value; the invalid colour returned then lets the test go on to its other comparisons.
QColor colourOf(const QWidget& window, const char* name, QPalette::ColorRole role) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget ? widget->palette().color(role) : QColor();
}

class LayoutTest : public JournalTest {
protected:
    void SetUp() override {
        form_ = start();
        form_->show();
    }
    // Being a member of the derived class, the window is destroyed before the members of
    // JournalTest.
    std::unique_ptr<journal_window::Form1> form_;
};

TEST_F(LayoutTest, JournalWindowControls) {
    constexpr int left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    const char* const window = "Form1Background";
    // Rows that give no points are expected in the 8.25 point bold passed at the end. Neighbouring
    // controls may overlap by a pixel: cmdPrevious starts at 8 and is 265 wide, so it ends on
    // pixel 272, which is where cmdNext begins.
    checkPlaces(*form_,
                {
                    {"Panel3D1", window, 360, 1200, 8775, 735},
                    {"Panel3D2", window, 360, 1920, 8055, 3255},
                    {"Label1", "Panel3D2", 240, 2880, 7575, 255, 0, true, centre},
                    {"labelDay", "Panel3D1", 120, 120, 3615, 495, 24, true, left},
                    {"labelDate", "Panel3D1", 3960, 120, 4695, 495, 24, true, right},
                    {"Panel3D4", window, 360, 5160, 8055, 735},
                    {"cmdPrevious", "Panel3D4", 120, 120, 3975, 495},
                    {"cmdNext", "Panel3D4", 4080, 120, 3855, 495},
                    {"SSPanel1", window, 8400, 1920, 735, 3975},
                    {"Option1", "Panel3D2", 6480, 600, 255, 255},
                    {"Option2", "Panel3D2", 6480, 960, 255, 255},
                    {"Option3", "Panel3D2", 6480, 1320, 255, 255},
                    {"Option4", "Panel3D2", 6480, 1680, 255, 255},
                    {"Option5", "Panel3D2", 6480, 2040, 255, 255},
                    {"Label3", "Panel3D2", 6480, 240, 1335, 255},
                    {"Label4", "Panel3D2", 6720, 600, 1095, 255},
                    {"Label5", "Panel3D2", 6720, 960, 1215, 255},
                    {"Label6", "Panel3D2", 6720, 1320, 1215, 255},
                    {"Label7", "Panel3D2", 6720, 1680, 1215, 255},
                    {"Label8", "Panel3D2", 6720, 2040, 1215, 255},
                    {"cmdLifeGraph", "Panel3D2", 6480, 2400, 1335, 375},
                    {"StatusBar1", window, 0, 6135, 9525, 390},
                    {"ProgressBar1", window, 4560, 6240, 4575, 255},
                    {"Picture1", window, -120, 0, 5055, 1095},
                    {"Label2", window, 4920, 480, 4455, 495, 18, true},
                    {"Label9", window, 8160, 480, 735, 495, 18, true},
                    {"Text3", "Panel3D2", 240, 240, 6015, 2535},
                    {"cmdAdd", "SSPanel1", 120, 120, 470, 490},
                    {"cmdDelete", "SSPanel1", 120, 720, 465, 495},
                    {"cmdSave", "SSPanel1", 120, 1320, 465, 495},
                    {"Image1", "SSPanel1", 120, 2040, 465, 495},
                    {"cmdSearch", "SSPanel1", 120, 2640, 465, 495},
                    {"cmdExit", "SSPanel1", 120, 3360, 465, 495},
                },
                8.25, true);
}

TEST_F(LayoutTest, JournalWindowCaptionsAndColours) {
    // The button colours are read from the application's palette at run time, so those comparisons
    // follow whatever style is in use. The greys, blue and white below are fixed values that must
    // not change with it.
    const QPalette standard = QApplication::palette();
    const QColor buttonFace = standard.color(QPalette::Button);
    const QColor buttonText = standard.color(QPalette::ButtonText);
    EXPECT_EQ(colourOf(*form_, "Form1Background", QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(colourOf(*form_, "SSPanel1", QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(colourOf(*form_, "Panel3D2", QPalette::Window), buttonFace);
    EXPECT_EQ(colourOf(*form_, "Label1", QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(colourOf(*form_, "Label9", QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(colourOf(*form_, "Label2", QPalette::WindowText), buttonText);
    struct Caption {
        const char* name;
        const char* text;
    } const captions[] = {{"Label3", "Rate the Day:"}, {"Label4", "Very Good"}, {"Label5", "Good"},
                          {"Label6", "Average"},       {"Label7", "Bad"},       {"Label8", "Very Bad"}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.name);
        auto* label = form_->findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        // Without this flag a child widget does not fill its background, and the Window colour
        // compared next would be in the palette without being painted.
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), buttonFace);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), buttonText);
    }
    EXPECT_EQ(form_->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("2.00 For Windows"));
    EXPECT_EQ(form_->findChild<QLabel*>(QStringLiteral("Label9"))->text(), QStringLiteral("95"));
    // The rating buttons carry no text of their own: their captions are the separate labels Label4
    // to Label8, which stand at the same heights to their right.
    for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
        EXPECT_EQ(form_->findChild<QAbstractButton*>(QString::fromLatin1(name))->text(), QString()) << name;
    }
    EXPECT_EQ(form_->findChild<QAbstractButton*>(QStringLiteral("cmdPrevious"))->text(),
              QStringLiteral("<<< Go to previous entry"));
    EXPECT_EQ(form_->findChild<QAbstractButton*>(QStringLiteral("cmdNext"))->text(),
              QStringLiteral("Go to next entry >>>"));
    EXPECT_EQ(form_->findChild<QAbstractButton*>(QStringLiteral("cmdLifeGraph"))->text(),
              QStringLiteral("Life-Graph"));
    // A screen reader names the six command images by what they do.
    for (const char* name : {"cmdAdd", "cmdDelete", "cmdSave", "Image1", "cmdSearch", "cmdExit"}) {
        EXPECT_FALSE(form_->findChild<QWidget*>(QString::fromLatin1(name))->accessibleName().isEmpty())
            << name;
    }
}

TEST_F(LayoutTest, MenusInOrderWithAccessKeys) {
    struct Item {
        const char* name;
        const char* caption;
        const char* key;  // the shortcut the menu shows beside the caption
    };
    // The expected menu bar from left to right, without Spelling. The order of the rows counts,
    // since menus and items are compared by position, and the ampersands are part of the text
    // compared because they mark the access keys.
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    } const menus[] = {
        {"mnuFile",
         "&File",
         {{"mnuFileNew", "&New Entry", "Ctrl+N"},
          {"mnuFileSave", "&Save Entry", "Ctrl+S"},
          {"mnuFileDelete", "&Delete Entry", ""},
          {"mnuFilePrint", "&Print...", "Ctrl+P"},
          {"mnuFileExit", "E&xit", "Ctrl+Q"}}},
        {"mnuPassword",
         "&Password Options",
         {{"mnuPasswordDisablePassword", "&Disable Password", ""},
          {"mnuPasswordSetPassword", "&Set Password", ""},
          {"mnuPasswordEncryptJournal", "&Encrypt Journal...", ""}}},
        {"mnuFind",
         "F&ind",
         {{"mnuFindFindAll", "Find &All...", "Ctrl+Shift+F"},
          {"mnuFindFindNext", "Find &Next", "F3"},
          {"mnuFindFindPrevious", "Find &Previous", "Shift+F3"},
          {"mnuFindGoToDate", "&Go to Date...", "Ctrl+G"},
          {"mnuFindTags", "&Tags...", ""},
          {"mnuFindStatistics", "&Statistics...", ""}}},
        {"mnuHelp", "&Help", {{"mnuHelpKeys", "&Keys...", "F1"}}},
    };
    // The Spelling menu stands before Help; its items depend on the dictionaries installed
    // (tests/spelling/).
    QList<QAction*> bar = form_->menuBar()->actions();
    // Four menus from the table plus Spelling make five. This has to stop the test on a mismatch,
    // as the indexes below rely on the count.
    ASSERT_EQ(bar.size(), std::size(menus) + 1);
    ASSERT_NE(bar[bar.size() - 2]->menu(), nullptr);
    EXPECT_EQ(bar[bar.size() - 2]->menu()->objectName(), QStringLiteral("mnuSpelling"));
    EXPECT_EQ(bar[bar.size() - 2]->menu()->title(), QStringLiteral("&Spelling"));
    // Removes the entry from this local list only; the window's menu bar keeps it. Help then moves
    // from index 4 to 3, so that bar and the table can be walked with the same index.
    bar.removeAt(bar.size() - 2);
    for (size_t m = 0; m < std::size(menus); ++m) {
        SCOPED_TRACE(menus[m].name);
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        // The captions of the bar are lettered like the menus they open, not in the window's bold font.
        EXPECT_EQ(form_->menuBar()->font(), menu->font());
        EXPECT_FALSE(form_->menuBar()->font().bold());
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(menus[m].name));
        EXPECT_EQ(menu->title(), QString::fromLatin1(menus[m].caption));
        const QList<QAction*> items = menu->actions();
        // Separators are actions too and would be counted here. A mismatch ends the test before
        // the loop could index past the end of the shorter list.
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].items.size()));
        for (size_t i = 0; i < menus[m].items.size(); ++i) {
            const QAction* item = items[static_cast<qsizetype>(i)];
            EXPECT_EQ(item->objectName(), QString::fromLatin1(menus[m].items[i].name));
            EXPECT_EQ(item->text(), QString::fromLatin1(menus[m].items[i].caption));
            // toString() gives the portable form by default, so the names of the keys do not vary
            // with the system's language. An item without a shortcut gives an empty string, which
            // equals the empty key in the table.
            EXPECT_EQ(item->shortcut().toString(), QString::fromLatin1(menus[m].items[i].key));
            EXPECT_FALSE(item->isCheckable());
            EXPECT_FALSE(item->isSeparator());
        }
    }
}

// Walks Qt's focus chain itself instead of pressing keys. All five rating buttons appear in it one
// by one, although Tab stops at the group only once.
TEST_F(LayoutTest, TabOrder) {
    const QStringList expected = {
        QStringLiteral("cmdPrevious"), QStringLiteral("cmdNext"),      QStringLiteral("Option1"),
        QStringLiteral("Option2"),     QStringLiteral("Option3"),      QStringLiteral("Option4"),
        QStringLiteral("Option5"),     QStringLiteral("cmdLifeGraph"), QStringLiteral("Text3")};
    QWidget* first = form_->findChild<QWidget*>(expected.front());
    ASSERT_NE(first, nullptr);
    QStringList chain;
    QWidget* widget = first;
    do {
        // The chain also links widgets that Tab passes over, such as labels and panels. Testing
        // the TabFocus bit keeps those that accept Tab, whether or not they also take the focus by
        // a click.
        if (widget->focusPolicy() & Qt::TabFocus) chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && chain.size() <= expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(LayoutTest, JournalWindowHasAFixedFrameAndItsPlace) {
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::Tool));
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    QWidget* client = form_->centralWidget();
    EXPECT_EQ(client->size(), pixels(0, 0, 9525, 6525).size());
    EXPECT_EQ(client->mapToGlobal(QPoint(0, 0)), pixels(15, 615, 0, 0).topLeft());
    EXPECT_FALSE(form_->windowIcon().isNull());
}

TEST(TitleWindowLayout, ControlsFrameAndPlace) {
    testing_support::TempFolder folder;
    testing_support::ScriptedHost host(QString::fromStdString(folder.path()));
    journal_window::Form3 title(host);
    title.show();
    constexpr int centre = Qt::AlignHCenter;
    const char* const client = "Form3Client";
    checkPlaces(title,
                {
                    {"Picture1", client, -120, 0, 4935, 1095},
                    {"Label1", client, 4920, 240, 735, 735, 18, false, centre},
                    {"Label2", client, 240, 1080, 5415, 375, 12, false, centre},
                    {"SSCommand1", client, 4320, 2280, 1095, 375, 8.25, false},
                    // A line's box runs from one end to the other, one pixel wide.
                    {"Line1", client, 4800, 120, 960 + 15, 15},
                    {"Line2", client, 5760, 120, 15, 2760 + 15},
                    {"Line3", client, 120, 2880, 5640 + 15, 15},
                    {"Line4", client, 120, 960, 15, 1920 + 15},
                },
                QApplication::font().pointSizeF(), false);
    EXPECT_EQ(title.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("2.00"));
    EXPECT_EQ(title.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Exclusively for the Windows 95 operating system."));
    EXPECT_EQ(colourOf(title, "Label1", QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(title.palette().color(QPalette::Window), QColor(128, 128, 128));

    // No title bar, no task-bar button, and it cannot be resized.
    EXPECT_TRUE(title.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(title.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(title.minimumSize(), title.maximumSize());
    QWidget* area = title.findChild<QWidget*>(QString::fromLatin1(client));
    EXPECT_EQ(area->size(), pixels(0, 0, 5895, 3030).size());
    EXPECT_EQ(area->mapToGlobal(QPoint(0, 0)), pixels(1620, 1515, 0, 0).topLeft());
    // The lines lie behind the logo, which hides their ends under it.
    const QObjectList stack = area->children();
    const qsizetype logo = stack.indexOf(title.findChild<QWidget*>(QStringLiteral("Picture1")));
    for (const char* line : {"Line1", "Line2", "Line3", "Line4"}) {
        EXPECT_LT(stack.indexOf(title.findChild<QWidget*>(QString::fromLatin1(line))), logo) << line;
    }
}

}  // namespace
