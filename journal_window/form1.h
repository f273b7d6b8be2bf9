#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "controls/busy_cursor.h"
#include "graph/journal_view.h"
#include "journal/journal.h"
#include "journal_window/draft_schedule.h"
#include "journal_window/ending_host.h"
#include "journal_window/form1_controls.h"
#include "journal_window/search_text.h"
#include "journal_window/window_handover.h"
#include "password/password_file.h"
#include "platform/host.h"
#include "store/entry_record.h"

namespace store {
class StoreError;
}

namespace graph {
class Form2;
}

namespace matcher {
class WildcardPattern;
}

namespace spelling {
class SpellChecking;
}

namespace journal_window {

// The journal window: one entry at a time, its commands, and the open journal file for the whole run.
class Form1 : public QMainWindow, public graph::JournalView {
    Q_OBJECT

public:
    explicit Form1(platform::Host& host, QWidget* parent = nullptr);
    ~Form1() override;

    // The window's Load step, run before it first appears. False when the program ended during it (a
    // refused password, a failure of the file system); the window must then not be shown.
    bool Load();

    // The journal's numbers, for the commands of other windows and for tests.
    int32_t currentEntry() const { return CurrentEntry; }
    int32_t entryCount() const override { return journal_.entryCount(); }
    bool hasEnded() const { return journal_.ended(); }

    // Reads record CurrentEntry into the window and writes it straight back in the form the window shows,
    // then shows the position in the caption, the position bar and the status bar.
    void ShowEntry();
    // Writes the window's day, date, text and rating to record CurrentEntry.
    void StoreEntry();

    // A request from outside to end the program (SIGTERM, SIGHUP, SIGINT): the entry is stored and the
    // program ends normally, also while a dialog is open, whose answer is then not acted on.
    void endOnRequest();
    // The session manager's request to save: the entry is stored, and the program goes on.
    void storeOnRequest();
    // For tests and benchmarks: the clock the draft's timer is set by, in milliseconds (a steady clock
    // unless set), and the draft on or off (on unless set).
    void setDraftClock(std::function<int64_t()> clock) { draftSchedule_.setClock(std::move(clock)); }
    void setDraftsEnabled(bool enabled) { draftsEnabled_ = enabled; }
    // For tests: waits until the draft given to the draft's writer is on the disk, and acts on how it went.
    void waitForDraft();
    // For tests and benchmarks: entry n shown, as a move to it would show it (without storing the entry
    // shown before).
    void goToEntry(int32_t n) { CurrentEntry = n; }
    void showCurrentEntry() { ShowEntry(); }

    // What the rating graph uses of the window (life_graph_menu.cpp).
    ShownSelections showEveryEntry() override;
    void whileBusy(const std::function<void()>& work) override;
    void hideJournal() override;
    void showJournal() override;

    // What the Find menu's windows use (find_windows.h): the journal their passes read, the last search's
    // text, work run as an event of this window (a failure of the file system told, and the program
    // ended), and entry n shown as a move shows it, the entry shown stored first.
    const journal::Journal& journal() const { return journal_; }
    const std::optional<SearchText>& lastSearch() const { return lastSearch_; }
    void runWindowEvent(const std::function<void()>& work);
    void showFoundEntry(int32_t n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What every long command takes around its work (a walk over the journal, a copy of it): the busy
    // cursor, and then the one check that the program still runs. Putting the cursor up lets the event
    // loop run once, and in it the window may be closed or the program asked to end (a logout, SIGTERM),
    // which stores the entry and ends the program; the command must then touch nothing more, so the
    // guard leaves it by journal::Ended. Messages that wait for the user come before or after it.
    class BusyCommand {
    public:
        explicit BusyCommand(const Form1& window) { window.journal_.leaveIfEnded(); }

    private:
        controls::BusyCursor cursor_;
    };

    // The hint line's texts for the controls under the pointer.
    void createHints();
    // The usual keys of a desktop program, on the menu items they run (keys.cpp).
    void createKeys();
    // Spell checking of the entry's text and its menu; its word list once the journal is open
    // (spelling_menu.cpp).
    void createSpelling();
    void startSpelling();
    void connectEvents();
    // The draft's timer, the limit of the text box and the requests to end, in entry_keeping.cpp.
    void connectKeeping();

    // Runs one event's handler. A failure of the file system is reported and ends the program there;
    // once the program has ended no handler runs any more.
    void runEvent(void (Form1::*handler)());
    // Shows the critical message of a failure and ends the program with a status that tells of it.
    void reportFailure(const store::StoreError& error);
    void endAfterFailure(const QString& message);
    [[noreturn]] void endProgram();
    // The window a person works in now (a dialog, the graph window or this one), to the front.
    void bringToFront();

    // Event handlers, one per event of one control or menu item.
    void Form_Load();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdAdd_Click();
    void mnuFileNew_Click();
    void cmdSave_Click();
    void mnuFileSave_Click();
    void cmdDelete_Click();
    void mnuFileDelete_Click();
    void cmdSearch_Click();
    void Image1_Click();
    void mnuPasswordSetPassword_Click();
    void mnuPasswordDisablePassword_Click();
    void mnuPasswordEncryptJournal_Click();
    void cmdLifeGraph_Click();
    void cmdExit_Click();
    void mnuFileExit_Click();
    void mnuFilePrint_Click();
    void mnuHelpKeys_Click();
    void Text3_Change();
    void Text3_Cut();
    void Text3_Unkept();
    void DraftTimer_Timer();
    // The draft's writer has written, or failed to write, the draft the timer gave it.
    void DraftTimer_Written();
    // F3 and Shift+F3, which have no control of their own.
    void FindNext_Key();
    void FindPrevious_Key();
    // The Find menu's items, in find_menu.cpp, and an entry chosen in the calendar.
    void mnuFindFindAll_Click();
    void mnuFindGoToDate_Click();
    void mnuFindTags_Click();
    void mnuFindStatistics_Click();
    void GoToDate_Chosen();

    // A sealed journal (sealed_entry.cpp): its gate and opening, and its entries as UTF-8 text, which
    // ShowEntry, StoreEntry, the draft and New Entry use in place of the record's fields.
    void openSealedJournal();
    void showTextEntry();
    void storeTextEntry();
    journal::TextEntry windowText() const;
    void stampNewTextEntry(const QDateTime& now);
    void tellDamagedEntry();

    // The password commands on the encrypted journal, and the window going on with the journal in its
    // new form after a conversion (password_menu.cpp).
    void setSealedPassword(bool confirm);
    void disableSealedPassword();
    void goOnWithJournal();
    // The text box set for what the journal's records hold: the code page's characters, or any.
    void fitTextBoxToJournal();
    void updatePasswordMenu();

    // The commands that run from more than one event.
    void NewEntry();
    void SaveEntry();
    void DeleteEntry();
    void ExitJournal();

    // Steps of StoreEntry that Save shares: the window into EntryBuffer, then record CurrentEntry.
    void fillAndWriteEntry();
    // EntryBuffer as the window would fill it.
    store::EntryRecord windowRecord() const;
    // The steps of the requests to end and to save, and of the start that stores a draft left behind.
    void leaveOnRequest();
    void storeForSession();
    // Tells of what the start stored from a draft left behind.
    void tellKeptDraft(const std::optional<journal::KeptDraft>& kept);
    // A control of the entry changed: the draft is written at most a second after the changes pause and
    // at least every two seconds while they go on.
    void scheduleDraft();
    // The draft could not be written: the entry goes into the journal itself, and the person is told
    // once what is safe.
    void keepWithoutDraft(const store::StoreError& draftFailure);
    void selectRating(int16_t rating);
    // The rating of the option selected, 0 when none is.
    int16_t selectedRating() const;
    // The search's pass over the journal: the first entry whose text matches, or 0.
    int32_t findEntry(const SearchPattern& pattern);
    // The last search again from the entry shown, forward (step 1) or back (step -1).
    void FindAgain(int step);
    void setCommandsEnabled(bool enabled);
    // Says the entry's number, weekday and date to a screen reader.
    void announceEntry();
    QString positionText() const;

    // The open journal, for the whole run, with its folder's lock from the start of the load to the end of
    // the program, so that no second program writes the same files.
    journal::Journal journal_;
    // The host the window and its commands use: the one given, through which no dialog's answer is acted
    // on once the program has ended.
    EndingHost endingHost_;
    platform::Host& host_;
    // A failure is being told: nothing more is stored.
    bool failing_ = false;

    // Brings this program's window to the front when the journal is started again on this display.
    WindowHandover handover_{[this] { bringToFront(); }};
    // The record the window is put into before it is written, and the entry shown.
    store::EntryRecord EntryBuffer;
    int32_t CurrentEntry = 0;
    // The record ShowEntry last filled the window from and wrote back unchanged, while no control of the
    // entry has changed since; ShowEntry of the same bytes then leaves the window as it is.
    std::optional<store::EntryRecord> windowShows_;
    // EntryBuffer's place for a sealed journal; and the entry shown while it is one that is damaged and
    // untouched since (0 for none), which no store writes over.
    journal::TextEntry TextBuffer;
    int32_t damagedShown_ = 0;
    // The journal's record CurrentEntry holds TextBuffer, which the window shows, and no control of the
    // entry has changed since: storing it again would write nothing, and need not read the record.
    bool textHeld_ = false;

    // The search text of the last search that ran, which F3 and Shift+F3 look for again.
    std::optional<SearchText> lastSearch_;

    // The password file's numbers and the buffer of the password commands; the file is open only inside
    // the gate and those commands.
    password::PasswordState passwordState_;

    // When the copy of the record the window would store, while it differs from the journal's, is
    // written next.
    DraftSchedule draftSchedule_;
    bool draftsEnabled_ = true;
    // What the person was last told of a draft that could not be written; None once it can be again.
    enum class DraftTrouble { None, Stored, NotStored };
    DraftTrouble draftTrouble_ = DraftTrouble::None;
    // What the text box left out of the last paste or drop.
    qsizetype charactersLeftOut_ = 0;
    // What of the last paste or drop came in as "?": how many, and which characters.
    qsizetype charactersUnkept_ = 0;
    QString unkeptCharacters_;

    // The controls and menu items of the layout table and the menu bar.
    Form1Controls ui_;
    std::map<QObject*, QString> hints_;

    // The entry the calendar's person chose, for GoToDate_Chosen.
    int32_t chosenEntry_ = 0;
    spelling::SpellChecking* spelling_ = nullptr;

    // The graph window while it is open; it deletes itself on closing.
    QPointer<graph::Form2> graphWindow_;
};

}  // namespace journal_window
