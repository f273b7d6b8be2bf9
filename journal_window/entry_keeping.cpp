// What keeps the words typed into the entry: the draft written while they are typed, the draft stored at
// the next start, the limit of the text box, and the requests from outside to end the program or to save.
#include <QLabel>
#include <QRadioButton>
#include <cerrno>

#include "controls/announcer.h"
#include "controls/clickable_image.h"
#include "controls/text_box.h"
#include "journal_window/date_text.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/sealed_text.h"
#include "platform/messages.h"
#include "store/fixed_text.h"
#include "store/store_error.h"

namespace journal_window {
namespace {

QString cutMessage(qsizetype leftOut) {
    const QString count =
        leftOut == 1 ? QStringLiteral("1 character was") : QStringLiteral("%1 characters were").arg(leftOut);
    return QStringLiteral(
               "The text did not fit in the entry: %1 left out. An entry holds 6000 characters, "
               "and a line break takes two.")
        .arg(count);
}

const QString kWhatAnEntryHolds =
    QStringLiteral("An entry holds the letters, digits and signs of Western European languages.");

// Each character with its number, so that one that the font cannot draw is still told apart:
// "\u043F" (U+043F).
QString characterNames(const QString& characters) {
    QStringList names;
    const QList<uint> all = characters.toUcs4();
    constexpr qsizetype kNamed = 5;
    for (qsizetype i = 0; i < all.size() && i < kNamed; ++i) {
        const auto ch = static_cast<char32_t>(all[i]);
        names << QStringLiteral("\"%1\" (U+%2)")
                     .arg(QString::fromUcs4(&ch, 1),
                          QStringLiteral("%1").arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0')).toUpper());
    }
    QString text = names.join(QStringLiteral(", "));
    if (all.size() > kNamed) text += QStringLiteral(" and others");
    return text;
}

QString typedUnkeptMessage(const QString& characters) {
    return QStringLiteral("The journal cannot keep %1. %2")
        .arg(characterNames(characters), kWhatAnEntryHolds);
}

QString insertUnkeptMessage(qsizetype count, const QString& characters) {
    const QString counted = count == 1 ? QStringLiteral("1 character of the text was")
                                       : QStringLiteral("%1 characters of the text were").arg(count);
    return QStringLiteral("%1 put in as \"?\": the journal cannot keep %2. %3")
        .arg(counted, characterNames(characters), kWhatAnEntryHolds);
}

// "entry 7 (Tuesday, March 05, 1996)", or "entry 7" for an entry without a day and a date.
QString entryName(int32_t n, const store::EntryRecord& record) {
    const QString day = textFromField(store::trimSpaces(store::fieldText(record.DayName)));
    const QString date = textFromField(store::trimSpaces(store::fieldText(record.DateText)));
    QString stamp = day;
    if (!day.isEmpty() && !date.isEmpty()) stamp += QStringLiteral(", ");
    stamp += date;
    const QString name = QStringLiteral("entry %1").arg(n);
    return stamp.isEmpty() ? name : name + QStringLiteral(" (") + stamp + QLatin1Char(')');
}

// The same for an entry of a sealed journal.
QString textEntryName(int32_t n, const journal::TextEntry& entry) {
    const QString day = textFromUtf8(store::trimSpaces(entry.day));
    const QString date = textFromUtf8(store::trimSpaces(entry.date));
    QString stamp = day;
    if (!day.isEmpty() && !date.isEmpty()) stamp += QStringLiteral(", ");
    stamp += date;
    const QString name = QStringLiteral("entry %1").arg(n);
    return stamp.isEmpty() ? name : name + QStringLiteral(" (") + stamp + QLatin1Char(')');
}

bool noRoom(const store::StoreError& error) {
    return error.errorNumber() == ENOSPC || error.errorNumber() == EDQUOT;
}

QString failureText(const store::StoreError& error) {
    if (error.errorNumber() == ENOSPC) return QStringLiteral("The disk is full.");
    if (error.errorNumber() == EDQUOT) return QStringLiteral("Your disk quota is used up.");
    return QStringLiteral("Wendle Journal 95 cannot %1 %2: %3.")
        .arg(QString::fromStdString(error.operation()), QString::fromStdString(error.file()),
             QString::fromStdString(error.reason()));
}

// What is safe and what to do, when the draft cannot be written and the entry was stored in its place,
// or could not be stored either.
QString draftTroubleMessage(const store::StoreError& draftFailure,
                            const std::optional<store::StoreError>& storeFailure) {
    if (!storeFailure) {
        return failureText(draftFailure) +
               (noRoom(draftFailure)
                    ? QStringLiteral(" Your entry is stored; free some space to go on writing safely.")
                    : QStringLiteral(" Your entry is stored; save it often until this is put right."));
    }
    return failureText(*storeFailure) +
           (noRoom(*storeFailure)
                ? QStringLiteral(" Your entry is not stored yet: keep this window open and free some space; "
                                 "it is stored as soon as there is room.")
                : QStringLiteral(" Your entry is not stored yet: keep this window open; it is tried again "
                                 "every second."));
}

}  // namespace

void Form1::connectKeeping() {
    // The draft's writer tells from its own thread; what it found is acted on here, between events.
    journal_.onDraftWritten([this] {
        QMetaObject::invokeMethod(
            this, [this] { runEvent(&Form1::DraftTimer_Written); }, Qt::QueuedConnection);
    });
    connect(ui_.Text3, &QPlainTextEdit::textChanged, this, &Form1::scheduleDraft);
    for (QRadioButton* option : ui_.options)
        connect(option, &QRadioButton::toggled, this, &Form1::scheduleDraft);
    // A damaged entry typed into, or given a rating, is the person's to store from then on; and any entry
    // changed so is no longer what the journal holds.
    auto touched = [this] {
        damagedShown_ = 0;
        textHeld_ = false;
    };
    connect(ui_.Text3, &QPlainTextEdit::textChanged, this, touched);
    for (QRadioButton* option : ui_.options) connect(option, &QRadioButton::toggled, this, touched);

    // Typing past what the record holds adds nothing and beeps; a paste or a drop cut there is told once
    // it is in the box.
    connect(ui_.Text3, &controls::TextBox::typedPastLimit, this, [this] { host_.beep(); });
    connect(
        ui_.Text3, &controls::TextBox::insertCut, this,
        [this](qsizetype leftOut) {
            charactersLeftOut_ = leftOut;
            runEvent(&Form1::Text3_Cut);
        },
        Qt::QueuedConnection);
    // A character the record cannot hold: typed, it beeps, adds nothing and is named on the hint line
    // and to a screen reader at once; pasted or dropped, those that came in as "?" are told once the
    // paste is in the box.
    connect(ui_.Text3, &controls::TextBox::typedUnkept, this, [this](const QString& characters) {
        host_.beep();
        const QString why = typedUnkeptMessage(characters);
        ui_.Label1->setText(why);
        ui_.announcer->announce(why);
    });
    connect(
        ui_.Text3, &controls::TextBox::insertUnkept, this,
        [this](qsizetype count, const QString& characters) {
            charactersUnkept_ = count;
            unkeptCharacters_ = characters;
            runEvent(&Form1::Text3_Unkept);
        },
        Qt::QueuedConnection);
}

void Form1::Text3_Cut() { platform::warn(host_, this, cutMessage(charactersLeftOut_)); }

void Form1::Text3_Unkept() {
    platform::warn(host_, this, insertUnkeptMessage(charactersUnkept_, unkeptCharacters_));
}

void Form1::scheduleDraft() {
    if (draftsEnabled_ && !journal_.ended() && journal_.isOpen()) draftSchedule_.changed();
}

void Form1::DraftTimer_Timer() {
    draftSchedule_.written();
    if (!journal_.isOpen()) return;
    // Taken here, written and flushed on the draft's own thread: no key waits for the disk.
    if (journal_.holdsText()) {
        // A damaged entry nobody has typed into has nothing to keep, and a draft of it would write over it.
        if (damagedShown_ != CurrentEntry) journal_.keepTextDraft(CurrentEntry, windowText());
        return;
    }
    journal_.keepDraft(CurrentEntry, windowRecord());
}

void Form1::waitForDraft() {
    journal_.waitForDraft();
    runEvent(&Form1::DraftTimer_Written);
}

void Form1::DraftTimer_Written() {
    // A failure being told ends the program, and stores nothing more.
    if (failing_) return;
    const std::optional<journal::DraftOutcome> outcome = journal_.takeDraftOutcome();
    if (!outcome || !journal_.isOpen()) return;
    if (outcome->failure) {
        keepWithoutDraft(*outcome->failure);
    } else if (draftTrouble_ != DraftTrouble::None) {
        draftTrouble_ = DraftTrouble::None;
        platform::inform(host_, this, QStringLiteral("What you type is kept safely again."));
    }
}

void Form1::keepWithoutDraft(const store::StoreError& draftFailure) {
    // A failed draft never ends the program: the words go into the journal itself, whose record for the
    // entry shown is written in place and needs no room of its own, nor room for the redo file.
    std::optional<store::StoreError> storeFailure;
    try {
        if (journal_.holdsText()) {
            storeTextEntry();
        } else {
            EntryBuffer = windowRecord();
            CurrentEntry = journal_.store(CurrentEntry, EntryBuffer);
        }
    } catch (const store::StoreError& error) {
        storeFailure = error;
    }
    if (storeFailure) {
        // What is typed stays in the box, and is tried again within a second, typed on or not.
        draftSchedule_.changed();
    } else {
        ui_.cmdSave->setEnabled(true);
        draftSchedule_.written();
        try {
            journal_.clearDraft();
        } catch (const store::StoreError&) {
            // A draft left behind is harmless: it was taken over the record as it was before this store,
            // and the next start applies a draft only over the record it was taken over.
        }
    }
    const DraftTrouble trouble = storeFailure ? DraftTrouble::NotStored : DraftTrouble::Stored;
    // Told once, and again only should it have become worse.
    if (trouble <= draftTrouble_) return;
    draftTrouble_ = trouble;
    platform::warn(host_, this, draftTroubleMessage(draftFailure, storeFailure));
}

void Form1::tellKeptDraft(const std::optional<journal::KeptDraft>& kept) {
    if (!kept) return;
    platform::inform(host_, this,
                     QStringLiteral("What was typed into %1 before Wendle Journal 95 last ended was not "
                                    "saved then. It has been kept.")
                         .arg(journal_.holdsText() ? textEntryName(kept->number, kept->text)
                                                   : entryName(kept->number, kept->record)));
}

void Form1::endOnRequest() {
    if (journal_.ended()) return;
    if (failing_) {
        // The failure's message is open: the program ends with the status of the failure.
        host_.endProgramAfterFailure();
        return;
    }
    runEvent(&Form1::leaveOnRequest);
}

void Form1::leaveOnRequest() {
    // Before the journal is open (the password is being asked) there is nothing to store.
    if (journal_.isOpen()) StoreEntry();
    endProgram();
}

void Form1::storeOnRequest() {
    if (failing_) return;
    runEvent(&Form1::storeForSession);
}

void Form1::storeForSession() {
    if (journal_.isOpen()) StoreEntry();
}

}  // namespace journal_window
