#pragma once

#include <array>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QRadioButton;
class QWidget;

namespace controls {
class Announcer;
class ClickableImage;
class Command3D;
class Panel3D;
class PictureBox;
class ProgressBar;
class StatusBar;
class TextBox;
}  // namespace controls

namespace journal_window {

// The journal window's controls and menu items under their own names, as the layout table and the menu
// bar make them (form1_layout.cpp). Each carries its name as its objectName too. The window owns them
// through Qt's parents; this only finds them.
struct Form1Controls {
    QWidget* background = nullptr;
    controls::PictureBox* Picture1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label9 = nullptr;
    controls::Panel3D* Panel3D1 = nullptr;
    QLabel* labelDay = nullptr;
    QLabel* labelDate = nullptr;
    controls::Panel3D* Panel3D2 = nullptr;
    controls::TextBox* Text3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QRadioButton*, 5> options{};  // Option1 (Very Good) to Option5 (Very Bad)
    std::array<QLabel*, 5> optionLabels{};   // Label4 to Label8
    controls::Command3D* cmdLifeGraph = nullptr;
    controls::Panel3D* Panel3D4 = nullptr;
    controls::Command3D* cmdPrevious = nullptr;
    controls::Command3D* cmdNext = nullptr;
    controls::Panel3D* SSPanel1 = nullptr;
    controls::ClickableImage* cmdAdd = nullptr;
    controls::ClickableImage* cmdDelete = nullptr;
    controls::ClickableImage* cmdSave = nullptr;
    controls::ClickableImage* Image1 = nullptr;
    controls::ClickableImage* cmdSearch = nullptr;
    controls::ClickableImage* cmdExit = nullptr;
    controls::StatusBar* StatusBar1 = nullptr;
    controls::ProgressBar* ProgressBar1 = nullptr;
    // Says the entry shown to a screen reader after every move.
    controls::Announcer* announcer = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileDelete = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuPassword = nullptr;
    QAction* mnuPasswordDisablePassword = nullptr;
    QAction* mnuPasswordSetPassword = nullptr;
    QAction* mnuPasswordEncryptJournal = nullptr;
    QMenu* mnuFind = nullptr;
    QAction* mnuFindFindAll = nullptr;
    QAction* mnuFindFindNext = nullptr;
    QAction* mnuFindFindPrevious = nullptr;
    QAction* mnuFindGoToDate = nullptr;
    QAction* mnuFindTags = nullptr;
    QAction* mnuFindStatistics = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpKeys = nullptr;
};

// Makes the controls from the layout table into the window, as its central widget, and its menu bar.
Form1Controls createControls(QMainWindow& window);
// The Find menu and its items, after the other menus (find_menu.cpp).
void createFindMenu(QMenuBar& bar, Form1Controls& c);

}  // namespace journal_window
