// What keeps the words typed into the entry: the draft written while they are typed, the draft stored at
// the next start, the limit of the text box, and the requests from outside to end the program or to save.
#include <QLabel>
#include <QRadioButton>

#include "controls/announcer.h"
#include "controls/text_box.h"
#include "journal_window/date_text.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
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

}  // namespace

void Form1::connectKeeping() {
    connect(ui_.Text3, &QPlainTextEdit::textChanged, this, &Form1::scheduleDraft);
    for (QRadioButton* option : ui_.options)
        connect(option, &QRadioButton::toggled, this, &Form1::scheduleDraft);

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
    try {
        journal_.keepDraft(CurrentEntry, windowRecord());
    } catch (const store::StoreError&) {
        // Where the copy cannot be made, the words go into the journal itself before the failure is told;
        // should that fail too, its failure is the one told.
        StoreEntry();
        throw;
    }
}

void Form1::tellKeptDraft(const std::optional<journal::KeptDraft>& kept) {
    if (!kept) return;
    platform::inform(host_, this,
                     QStringLiteral("What was typed into %1 before Wendle Journal 95 last ended was not "
                                    "saved then. It has been kept.")
                         .arg(entryName(kept->number, kept->record)));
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
