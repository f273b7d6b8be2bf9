// The journal window on a sealed journal: the gate that opens its key, and its entries shown and stored
// as UTF-8 text of any script.
#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <atomic>
#include <exception>
#include <thread>

#include "controls/announcer.h"
#include "controls/clickable_image.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"
#include "journal_window/date_text.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/sealed_text.h"
#include "password/password_gate.h"
#include "platform/messages.h"
#include "sealed/sealed_record.h"
#include "store/fixed_text.h"

namespace journal_window {

void Form1::openSealedJournal() {
    // Before the password is asked: from here on the memory holds what derives the key.
    journal::forbidCoreDumps();
    // The derivation takes a good part of a second and much memory: it runs on a thread of its own under
    // the busy cursor, while the event loop goes on answering a request to end. Such a request ends the
    // program as at any other moment before the journal is open; the derivation, which cannot be
    // stopped, is waited for, and nothing more is done.
    const password::RunAside runAside = [this](const std::function<void()>& work) {
        const BusyCommand busy(*this);
        std::exception_ptr failure;
        std::atomic<bool> done = false;
        QEventLoop loop;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Once the program has been asked to end, its event loops no longer run: the loop returns at once
        // and the join waits.
        if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
        if (failure) std::rethrow_exception(failure);
        journal_.leaveIfEnded();
    };
    std::optional<sealed::JournalKey> key =
        password::SealedGate(host_, this, platform::folderPath(host_), runAside);
    if (!key) {
        journal_.end();
        throw journal::Ended{};
    }
    tellKeptDraft(journal_.openSealed(std::move(*key)));
    fitTextBoxToJournal();
}

void Form1::showTextEntry() {
    const bool whole = journal_.readText(CurrentEntry, TextBuffer);
    const journal::TextEntry read = TextBuffer;
    ui_.labelDay->setText(textFromUtf8(store::trimSpaces(TextBuffer.day)));
    ui_.labelDate->setText(textFromUtf8(store::trimSpaces(TextBuffer.date)));
    ui_.Text3->setPlainText(textFromUtf8(store::trimSpaces(TextBuffer.text)));
    selectRating(TextBuffer.rating);
    setWindowTitle(QStringLiteral("Wendle Journal Entry ") + positionText());
    announceEntry();
    ui_.ProgressBar1->setMaximum(std::max(journal_.entryCount(), 1));
    ui_.ProgressBar1->setValue(CurrentEntry);
    if (whole) {
        // Written straight back, so the file holds exactly what the window shows. Where that is what was
        // just read, there is nothing to write, and the record need not be read again to tell; an empty
        // entry may be one the file does not hold yet, and goes to the journal, which knows.
        TextBuffer = windowText();
        if (!(TextBuffer == read) || read == journal::TextEntry{})
            journal_.storeText(CurrentEntry, TextBuffer);
        journal_.clearDraft();
        draftSchedule_.written();
        ui_.cmdSave->setEnabled(true);
        textHeld_ = true;
    } else {
        // A record that does not open is shown empty and left as it is: storing what the window shows
        // would put an empty entry in the place of what might still be got back. Only typing into it
        // makes it the person's to store.
        damagedShown_ = CurrentEntry;
        textHeld_ = false;
        journal_.clearDraft();
        draftSchedule_.written();
        ui_.cmdSave->setEnabled(true);
        // Told once the command that showed it has ended: it may be running under the busy cursor.
        QMetaObject::invokeMethod(
            this, [this] { runEvent(&Form1::tellDamagedEntry); }, Qt::QueuedConnection);
    }
    showStatusPanels();
}

void Form1::tellDamagedEntry() {
    if (damagedShown_ == 0 || damagedShown_ != CurrentEntry) return;
    platform::warn(host_, this,
                   QStringLiteral("Entry %1 of this journal is damaged and cannot be read. It is shown empty "
                                  "and stays as it is in the journal unless you type into it and save; the "
                                  "other entries are not affected.")
                       .arg(damagedShown_));
}

journal::TextEntry Form1::windowText() const {
    journal::TextEntry entry = TextBuffer;
    entry.day = utf8FromText(ui_.labelDay->text());
    entry.date = utf8FromText(ui_.labelDate->text());
    entry.text = utf8FromText(rawText(*ui_.Text3));
    // Each option is tested on its own; with none selected the rating read last stays.
    for (int i = 0; i < 5; ++i) {
        if (ui_.options[i]->isChecked()) entry.rating = static_cast<int16_t>(5 - i);
    }
    return entry;
}

void Form1::storeTextEntry() {
    // Neither a damaged entry nobody has touched nor one the journal holds as the window shows it.
    if (!textHeld_ && (damagedShown_ == 0 || damagedShown_ != CurrentEntry)) {
        TextBuffer = windowText();
        journal_.storeText(CurrentEntry, TextBuffer);
        textHeld_ = true;
    }
    journal_.clearDraft();
    draftSchedule_.written();
}

void Form1::stampNewTextEntry(const QDateTime& now) {
    // The entry shown is stored: TextBuffer carries its rating into the new entry, as EntryBuffer does.
    TextBuffer.day = utf8FromText(stampWeekdayText(now));
    TextBuffer.date = utf8FromText(stampDateText(now));
    TextBuffer.text.clear();
    textHeld_ = false;
    CurrentEntry = journal_.appendText(TextBuffer);
}

}  // namespace journal_window
