#include "journal_window/form1.h"

#include <QApplication>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "controls/announcer.h"
#include "controls/busy_cursor.h"
#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "controls/label.h"
#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"
#include "controls/twips.h"
#include "graph/form2.h"
#include "journal_window/date_text.h"
#include "journal_window/record_text.h"
#include "password/password_gate.h"
#include "platform/messages.h"
#include "store/fixed_text.h"
#include "store/store_error.h"

namespace journal_window {

Form1::Form1(platform::Host& host, QWidget* parent)
    : QMainWindow(parent),
      endingHost_(host, journal_),
      host_(endingHost_),
      draftSchedule_(this, [this] { runEvent(&Form1::DraftTimer_Timer); }) {
    setObjectName(QStringLiteral("Form1"));
    // A fixed dialog frame: title bar, window menu and close box, no resizing, no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(controls::programIcon());
    setFont(controls::sansFont(8.25, true));
    ui_ = createControls(*this);
    ui_.background->installEventFilter(this);
    createHints();
    createSpelling();
    connectEvents();
    createKeys();
    connectKeeping();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    // The window's place is that of its client area, below the menu bar. setGeometry places the inside of
    // the window; move() would place the outside of the frame, which shifts the client area by the frame.
    const QRect client = controls::twipsRect(15, 615, 9525, 6525);
    setGeometry(
        QRect(QPoint(client.left(), std::max(0, client.top() - menuBar()->sizeHint().height())), size()));
}

// A graph window still open when the journal window is destroyed goes with it.
Form1::~Form1() { delete graphWindow_.data(); }

void Form1::createHints() {
    hints_ = {
        {ui_.cmdPrevious, QStringLiteral("Moves back one record in the Journal")},
        {ui_.cmdNext, QStringLiteral("Moves to the next entry")},
        {ui_.cmdAdd, QStringLiteral("Selecting this will add a new entry")},
        {ui_.cmdDelete, QStringLiteral("Removes the current entry from the journal")},
        {ui_.cmdSave, QStringLiteral("Saves changes made to this entry")},
        {ui_.Image1, QStringLiteral("Password protects your journal for security")},
        {ui_.cmdSearch, QStringLiteral("Searches all entries for specific text")},
        {ui_.cmdExit, QStringLiteral("Saves the current entry (if not already saved) and exits.")},
        {ui_.cmdLifeGraph,
         QStringLiteral("Creates a chart showing day ratings.  Better to use with 5 entries or more!")},
        {ui_.Picture1, QStringLiteral("Wendle Journal 95, version 2.00, made by the Wendle Journal team")},
    };
    for (const auto& [control, hint] : hints_) {
        auto* widget = static_cast<QWidget*>(control);
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
        widget->setAccessibleDescription(hint);
    }
}

void Form1::connectEvents() {
    auto on = [this](auto* sender, auto signal, void (Form1::*handler)()) {
        connect(sender, signal, this, [this, handler] { runEvent(handler); });
    };
    on(ui_.cmdPrevious, &controls::Command3D::clicked, &Form1::cmdPrevious_Click);
    on(ui_.cmdNext, &controls::Command3D::clicked, &Form1::cmdNext_Click);
    on(ui_.cmdLifeGraph, &controls::Command3D::clicked, &Form1::cmdLifeGraph_Click);
    on(ui_.cmdAdd, &controls::ClickableImage::clicked, &Form1::cmdAdd_Click);
    on(ui_.cmdDelete, &controls::ClickableImage::clicked, &Form1::cmdDelete_Click);
    on(ui_.cmdSave, &controls::ClickableImage::clicked, &Form1::cmdSave_Click);
    on(ui_.Image1, &controls::ClickableImage::clicked, &Form1::Image1_Click);
    on(ui_.cmdSearch, &controls::ClickableImage::clicked, &Form1::cmdSearch_Click);
    on(ui_.cmdExit, &controls::ClickableImage::clicked, &Form1::cmdExit_Click);
    on(ui_.mnuFileNew, &QAction::triggered, &Form1::mnuFileNew_Click);
    on(ui_.mnuFileSave, &QAction::triggered, &Form1::mnuFileSave_Click);
    on(ui_.mnuFileDelete, &QAction::triggered, &Form1::mnuFileDelete_Click);
    on(ui_.mnuFileExit, &QAction::triggered, &Form1::mnuFileExit_Click);
    on(ui_.mnuFilePrint, &QAction::triggered, &Form1::mnuFilePrint_Click);
    on(ui_.mnuHelpKeys, &QAction::triggered, &Form1::mnuHelpKeys_Click);
    on(ui_.mnuPasswordDisablePassword, &QAction::triggered, &Form1::mnuPasswordDisablePassword_Click);
    on(ui_.mnuPasswordSetPassword, &QAction::triggered, &Form1::mnuPasswordSetPassword_Click);
    on(ui_.mnuPasswordEncryptJournal, &QAction::triggered, &Form1::mnuPasswordEncryptJournal_Click);
    on(ui_.Text3, &QPlainTextEdit::textChanged, &Form1::Text3_Change);
    on(ui_.mnuFindFindAll, &QAction::triggered, &Form1::mnuFindFindAll_Click);
    on(ui_.mnuFindFindNext, &QAction::triggered, &Form1::FindNext_Key);
    on(ui_.mnuFindFindPrevious, &QAction::triggered, &Form1::FindPrevious_Key);
    on(ui_.mnuFindGoToDate, &QAction::triggered, &Form1::mnuFindGoToDate_Click);
    on(ui_.mnuFindTags, &QAction::triggered, &Form1::mnuFindTags_Click);
    on(ui_.mnuFindStatistics, &QAction::triggered, &Form1::mnuFindStatistics_Click);
    // Typing or choosing a rating means the window no longer shows the record as ShowEntry left it.
    auto forgetShown = [this] { windowShows_.reset(); };
    connect(ui_.Text3, &QPlainTextEdit::textChanged, this, forgetShown);
    for (QRadioButton* option : ui_.options) connect(option, &QRadioButton::toggled, this, forgetShown);
    // The rating buttons are one stop of the tab order, and Tab enters the group at the rating chosen, as
    // in a dialog of option buttons; the arrow keys move within it. Qt would enter at the first button or
    // at the one focused last, whatever is chosen. With none chosen yet every button stays a stop.
    auto ratingTabStop = [this] {
        const bool chosen = std::any_of(ui_.options.begin(), ui_.options.end(),
                                        [](QRadioButton* o) { return o->isChecked(); });
        if (!chosen) return;
        for (QRadioButton* option : ui_.options)
            option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* option : ui_.options) connect(option, &QRadioButton::toggled, this, ratingTabStop);
    // Search has no menu item and its image takes no focus: Ctrl+F reaches it from the keyboard, by the
    // same way as a click.
    auto* search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(search, &QShortcut::activated, ui_.cmdSearch, &controls::ClickableImage::click);
    // The last search again, on from the entry shown or back from it.
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { runEvent(&Form1::FindNext_Key); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { runEvent(&Form1::FindPrevious_Key); });
}

bool Form1::Load() {
    runEvent(&Form1::Form_Load);
    return !journal_.ended();
}

void Form1::runEvent(void (Form1::*handler)()) {
    runWindowEvent([this, handler] { (this->*handler)(); });
}

void Form1::runWindowEvent(const std::function<void()>& work) {
    if (journal_.ended()) return;
    std::optional<store::StoreError> failure;
    try {
        work();
    } catch (const store::StoreError& error) {
        failure = error;
    } catch (const journal::Ended&) {
    }
    // Told outside the catch: the program may end while the message is open, which leaves it by an
    // exception of its own.
    if (!failure) return;
    try {
        reportFailure(*failure);
    } catch (const journal::Ended&) {
    }
}

void Form1::whileBusy(const std::function<void()>& work) {
    const BusyCommand busy(*this);
    work();
}

void Form1::reportFailure(const store::StoreError& error) {
    endAfterFailure(QStringLiteral("Wendle Journal 95 cannot %1 %2: %3.")
                        .arg(QString::fromStdString(error.operation()), QString::fromStdString(error.file()),
                             QString::fromStdString(error.reason())));
}

void Form1::endAfterFailure(const QString& message) {
    failing_ = true;
    platform::critical(host_, this, message);
    host_.endProgramAfterFailure();
}

void Form1::bringToFront() {
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr && isVisible()) front = this;
    if (front == nullptr) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                front = window;
                break;
            }
        }
    }
    if (front == nullptr) return;
    front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->show();
    front->raise();
    front->activateWindow();
}

void Form1::endProgram() {
    // Every way that ends the program normally has stored the entry: the draft is empty.
    journal_.endNormally();
    host_.endProgram();
    throw journal::Ended{};
}

void Form1::Form_Load() {
    // The day's backup may still be copying the journal when OK is pressed: the load waits for it under
    // the busy cursor, and for nothing else.
    std::optional<controls::BusyCursor> waitingForBackup;
    const bool locked = journal_.lock(platform::folderPath(host_), [&] { waitingForBackup.emplace(); });
    waitingForBackup.reset();
    // Putting the cursor up let the event loop run once: a request to end may have come in then.
    journal_.leaveIfEnded();
    if (!locked) {
        // The program that holds it on this display brings its window to the front, and this one, having
        // read and written nothing, leaves quietly.
        if (WindowHandover::askToRaise(platform::folderPath(host_))) endProgram();
        endAfterFailure(QStringLiteral("The journal in %1 is already open in another Wendle Journal window. "
                                       "Switch to that window, or close it and start again.")
                            .arg(QDir::toNativeSeparators(host_.folder())));
        throw journal::Ended{};
    }
    handover_.serve(platform::folderPath(host_));
    if (journal_.sealedPresent()) {
        openSealedJournal();
        startSpelling();
        CurrentEntry = journal_.entryCount();
        updatePasswordMenu();
        ShowEntry();
        return;
    }
    // The password comes first: a refused password ends the program before the journal is opened.
    if (!password::PasswordGate(host_, this, passwordState_)) {
        journal_.end();
        throw journal::Ended{};
    }
    // The start-up finishes what a kill or a power cut left, and stores a draft left behind.
    tellKeptDraft(journal_.open());
    startSpelling();
    CurrentEntry = journal_.entryCount();
    updatePasswordMenu();
    ShowEntry();
}

QString Form1::positionText() const {
    // Numbers are shown with the sign place of a non-negative number: one space in front.
    return QLatin1Char(' ') + QString::number(CurrentEntry) + QStringLiteral("/ ") +
           QString::number(journal_.entryCount());
}

void Form1::selectRating(int16_t rating) {
    // No rating, or a value the program never writes, leaves the selection of the entry shown before.
    if (rating >= 1 && rating <= 5) ui_.options[5 - rating]->setChecked(true);
}

void Form1::ShowEntry() {
    if (journal_.holdsText()) {
        showTextEntry();
        return;
    }
    journal_.read(CurrentEntry, EntryBuffer);
    // The search shows the entry once for every entry it tests, and filling the text box takes hundreds of
    // times longer than reading the record. When the record read is the one the window was last filled
    // from, storing that gave back the same bytes, and no control has changed since, filling the window
    // again would set the same texts and option and store the same bytes: so the window is left as it is
    // and only the record is written back. The labels change nowhere else; typing and the options forget
    // windowShows_.
    const bool alreadyShown = windowShows_ && *windowShows_ == EntryBuffer;
    if (alreadyShown) {
        // Where setting the text would have put the cursor and the view.
        const QTextCursor cursor = ui_.Text3->textCursor();
        if (cursor.position() != 0 || cursor.hasSelection() || ui_.Text3->verticalScrollBar()->value() != 0)
            ui_.Text3->moveCursor(QTextCursor::Start);
    } else {
        ui_.labelDay->setText(textFromField(store::trimSpaces(store::fieldText(EntryBuffer.DayName))));
        ui_.labelDate->setText(textFromField(store::trimSpaces(store::fieldText(EntryBuffer.DateText))));
        ui_.Text3->setPlainText(textFromField(store::trimSpaces(store::fieldText(EntryBuffer.EntryText))));
        selectRating(EntryBuffer.Rating);
    }
    setWindowTitle(QStringLiteral("Wendle Journal Entry ") + positionText());
    announceEntry();
    ui_.ProgressBar1->setMaximum(std::max(journal_.entryCount(), 1));
    ui_.ProgressBar1->setValue(CurrentEntry);
    // Written straight back, so the file holds exactly what the window shows.
    if (alreadyShown) {
        // StoreEntry, whose filling from the window would give EntryBuffer the bytes it holds already.
        journal_.store(CurrentEntry, EntryBuffer);
        ui_.cmdSave->setEnabled(true);
    } else {
        const store::EntryRecord read = EntryBuffer;
        StoreEntry();
        windowShows_.reset();
        if (EntryBuffer == read) windowShows_ = read;
    }
    // One reading of the clock for both panels, so that at midnight they never show the weekday of one
    // day and the date of the next.
    const QDateTime now = host_.now();
    ui_.StatusBar1->setPanelText(1, positionText());
    ui_.StatusBar1->setPanelBevel(1, controls::StatusBar::Bevel::Inset);
    ui_.StatusBar1->setPanelText(2, weekdayText(now));
    ui_.StatusBar1->setPanelBevel(2, controls::StatusBar::Bevel::Inset);
    ui_.StatusBar1->setPanelText(3, shortDateText(now));
    ui_.StatusBar1->setPanelBevel(3, controls::StatusBar::Bevel::Inset);
}

void Form1::announceEntry() {
    // A screen reader reads neither the caption's change nor the day and date labels by itself; each
    // showing of another entry, or of the same entry at another number or rating, is said in one
    // sentence, with the rating as the options show it.
    QString text = QStringLiteral("Entry %1 of %2").arg(CurrentEntry).arg(journal_.entryCount());
    for (const QLabel* label : {ui_.labelDay, ui_.labelDate}) {
        if (!label->text().isEmpty()) text += QStringLiteral(", ") + label->text();
    }
    const int16_t rating = selectedRating();
    text += rating == 0
                ? QStringLiteral(", not rated")
                : QStringLiteral(", rated ") + ui_.optionLabels[static_cast<size_t>(5 - rating)]->text();
    ui_.announcer->announce(text);
}

void Form1::StoreEntry() {
    fillAndWriteEntry();
    ui_.cmdSave->setEnabled(true);
}

void Form1::fillAndWriteEntry() {
    if (journal_.holdsText()) {
        storeTextEntry();
        return;
    }
    EntryBuffer = windowRecord();
    journal_.store(CurrentEntry, EntryBuffer);
    // The journal holds what the window shows.
    journal_.clearDraft();
    draftSchedule_.written();
}

store::EntryRecord Form1::windowRecord() const {
    store::EntryRecord record = EntryBuffer;
    store::putFixedText(record.DayName, fieldFromText(ui_.labelDay->text()));
    store::putFixedText(record.DateText, fieldFromText(ui_.labelDate->text()));
    store::putFixedText(record.EntryText, fieldFromText(rawText(*ui_.Text3)));
    // Each option is tested on its own; with none selected the rating read last stays.
    for (int i = 0; i < 5; ++i) {
        if (ui_.options[i]->isChecked()) record.Rating = static_cast<int16_t>(5 - i);
    }
    return record;
}

void Form1::Text3_Change() { ui_.cmdSave->setEnabled(true); }

void Form1::setCommandsEnabled(bool enabled) {
    ui_.cmdAdd->setEnabled(enabled);
    ui_.cmdNext->setEnabled(enabled);
    ui_.cmdPrevious->setEnabled(enabled);
}

void Form1::cmdExit_Click() { ExitJournal(); }
void Form1::mnuFileExit_Click() { ExitJournal(); }

void Form1::ExitJournal() {
    StoreEntry();
    endProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing by the frame (the close box, the window menu, the window manager's key) is leaving: the
    // entry is stored as Exit stores it, so that what was typed since the last store is kept.
    event->accept();
    runEvent(&Form1::ExitJournal);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == ui_.background) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (ui_.background->childAt(move->position().toPoint()) == nullptr) ui_.Label1->clear();
        } else if (auto hint = hints_.find(watched); hint != hints_.end()) {
            // A disabled control takes no pointer movement, so it leaves the hint line as it is.
            if (static_cast<QWidget*>(watched)->isEnabled()) ui_.Label1->setText(hint->second);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace journal_window
