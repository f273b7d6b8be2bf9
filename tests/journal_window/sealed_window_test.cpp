// The journal window on a sealed journal: the gate that opens it, its entries in any script shown, typed
// and stored, a damaged record named and left alone, the limit counted in characters, and the draft,
// which holds only sealed bytes and is stored at the next start.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <filesystem>

#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal::TextEntry;
using sealed_testing::journalOf;
using sealed_testing::kHeader;
using sealed_testing::kPassword;
using sealed_testing::kRecord;
using sealed_testing::openAll;
using testing_support::JournalTest;
using testing_support::readBytes;
using testing_support::writeBytes;

// Each character as a key of its own, as a keyboard of that script types it.
void typeText(QWidget* box, const QString& text) {
    for (char32_t ch : text.toUcs4()) {
        const QString one = QString::fromUcs4(&ch, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
        QApplication::sendEvent(box, &release);
    }
}

// Every file of the folder and below, by name, with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().string()] = readBytes(entry.path().string());
    }
    return files;
}

const TextEntry kFirst{"Monday", "March 02, 2026", "Walked to the harbour", 4};
const TextEntry kSecond{"Tuesday", "March 03, 2026", "Rain all day", 2};
const TextEntry kThird{"Wednesday", "March 04, 2026", "Letters from home", 3};

class SealedWindow : public JournalTest {
protected:
    std::string sealedPath() const { return folder_.file("entries.sealed"); }
    std::vector<std::optional<TextEntry>> entries() const { return *openAll(readBytes(sealedPath())); }
    std::unique_ptr<journal_window::Form1> open() {
        host_.expectInput("Enter password:", QString::fromUtf8(kPassword));
        return start();
    }
    void click(const journal_window::Form1& window, const char* name) {
        QTest::mouseClick(control<QWidget>(window, name), Qt::LeftButton);
        // What a command tells once it has ended comes in the next pass of the event loop.
        QCoreApplication::processEvents();
    }
};

TEST_F(SealedWindow, KeepsAnyScriptTypedAcrossARestartAndNoWordInTheClear) {
    writeBytes(sealedPath(), journalOf({kFirst}));
    const QString cyrillic = QStringLiteral("Привет, мир");
    const QString greek = QStringLiteral("Καλημέρα σας");
    const QString emoji = QStringLiteral("🌍🎉");
    {
        auto window = open();
        EXPECT_EQ(shownText(*window), QStringLiteral("Walked to the harbour"));
        auto* box = control<QPlainTextEdit>(*window, "Text3");
        box->moveCursor(QTextCursor::End);
        typeText(box, QStringLiteral(" ") + cyrillic);
        QTest::keyClick(box, Qt::Key_Return);
        typeText(box, greek + emoji);
        host_.expectMessage("Entry Saved");
        click(*window, "cmdSave");
        // A new entry is stamped with the day as in a plain journal, and takes any script too.
        click(*window, "cmdAdd");
        typeText(control<QPlainTextEdit>(*window, "Text3"), emoji + cyrillic);
        host_.expectMessage("Entry Saved");
        click(*window, "cmdSave");
        click(*window, "cmdExit");
        EXPECT_TRUE(host_.ended());
        EXPECT_EQ(host_.beeps(), 0);
    }
    const auto stored = entries();
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_TRUE(stored[0].has_value());
    EXPECT_EQ(stored[0]->text, ("Walked to the harbour " + cyrillic + "\r\n" + greek + emoji).toStdString());
    EXPECT_EQ(stored[0],
              (TextEntry{"Monday", "March 02, 2026",
                         ("Walked to the harbour " + cyrillic + "\r\n" + greek + emoji).toStdString(), 4}));
    EXPECT_EQ(stored[1], (TextEntry{"Thursday", "March 05, 2026", (emoji + cyrillic).toStdString(), 4}));

    auto window = open();
    EXPECT_EQ(shownText(*window), emoji + cyrillic);
    click(*window, "cmdPrevious");
    EXPECT_EQ(shownText(*window), QStringLiteral("Walked to the harbour ") + cyrillic + "\n" + greek + emoji);
    window.reset();
    EXPECT_TRUE(host_.scriptDone());

    // Only entries.sealed, and nothing of a word typed in any file.
    for (const auto& [name, bytes] : folderFiles(folder_.path())) {
        SCOPED_TRACE(name);
        for (const QString& word : {cyrillic, greek, emoji, QStringLiteral("harbour")})
            EXPECT_EQ(bytes.find(word.toStdString()), std::string::npos) << word.toStdString();
    }
}

TEST_F(SealedWindow, TheGateRefusesEachFaultInItsOwnWordsAndWritesNothing) {
    const std::string whole = journalOf({kFirst, kSecond});
    const QString path = QString::fromStdString(folder_.file("entries.sealed"));
    std::string flipped = whole;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x10);
    std::string later = whole;
    later[8] = 3;
    const QString password = QString::fromUtf8(kPassword);
    struct Case {
        const char* name;
        std::string file;
        QString answer;
        QString message;
        int status;
    };
    const Case cases[] = {
        {"wrong password", whole, QStringLiteral("a long walk by the rive"),
         QStringLiteral("Password INCORRECT!"), 0},
        {"no password", whole, QString(""), QStringLiteral("Sorry, you must enter a password"), 0},
        {"a flipped byte in the header", flipped, password,
         path + QStringLiteral(" has a damaged header, so no password can open it. Nothing was changed."), 1},
        {"cut inside its header", whole.substr(0, 2000), password,
         path + QStringLiteral(" is cut short: the file ends inside its header, so no password can open it. "
                               "Nothing was changed."),
         1},
        {"a later version", later, password,
         path +
             QStringLiteral(" was encrypted by a later version of Wendle Journal 95, which this one cannot "
                            "read. Nothing was changed."),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        writeBytes(sealedPath(), c.file);
        const auto before = folderFiles(folder_.path());
        testing_support::ScriptedHost host(QString::fromStdString(folder_.path()));
        host.expectInput("Enter password:", c.answer).expectMessage(c.message);
        journal_window::Form1 window(host);
        EXPECT_FALSE(window.Load());
        EXPECT_TRUE(host.ended());
        EXPECT_TRUE(host.scriptDone());
        EXPECT_EQ(host.exitStatus(), c.status);
        EXPECT_EQ(folderFiles(folder_.path()), before);
    }
}

TEST_F(SealedWindow, ADamagedRecordIsNamedLeftAsItIsAndTheOthersOpen) {
    std::string file = journalOf({kFirst, kSecond, kThird});
    file[kHeader + kRecord + 100] = static_cast<char>(file[kHeader + kRecord + 100] ^ 1);
    writeBytes(sealedPath(), file);
    const QString damaged = QStringLiteral(
        "Entry 2 of this journal is damaged and cannot be read. It is shown empty and stays as it is in the "
        "journal unless you type into it and save; the other entries are not affected.");
    auto window = open();
    EXPECT_EQ(shownText(*window), QStringLiteral("Letters from home"));
    host_.expectMessage(damaged);
    click(*window, "cmdPrevious");
    EXPECT_EQ(shownText(*window), QString());
    EXPECT_EQ(control<QLabel>(*window, "labelDay")->text(), QString());
    click(*window, "cmdPrevious");
    EXPECT_EQ(shownText(*window), QStringLiteral("Walked to the harbour"));
    host_.expectMessage(damaged);
    click(*window, "cmdNext");
    click(*window, "cmdNext");
    EXPECT_TRUE(host_.scriptDone());
    // Moving over it, and the draft's timer, left its bytes as they were.
    window->waitForDraft();
    EXPECT_EQ(readBytes(sealedPath()), file);

    // Typed into and stored, it is the person's new entry.
    host_.expectMessage(damaged);
    click(*window, "cmdPrevious");
    typeText(control<QPlainTextEdit>(*window, "Text3"), QStringLiteral("Written again"));
    click(*window, "cmdNext");
    const auto stored = entries();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], kFirst);
    ASSERT_TRUE(stored[1].has_value());
    EXPECT_EQ(stored[1]->text, "Written again");
    EXPECT_EQ(stored[2], kThird);
    EXPECT_TRUE(host_.scriptDone());
}

TEST_F(SealedWindow, DeleteTakesTheEntryAndTheRestOpenWhereTheyLand) {
    writeBytes(sealedPath(), journalOf({kFirst, kSecond, kThird}));
    auto window = open();
    click(*window, "cmdPrevious");
    host_.expectMessage("Delete this entry?", platform::MessageAnswer::Yes);
    click(*window, "cmdDelete");
    EXPECT_EQ(shownText(*window), QStringLiteral("Letters from home"));
    EXPECT_EQ(window->entryCount(), 2);
    EXPECT_EQ(entries(), (std::vector<std::optional<TextEntry>>{kFirst, kThird}));
    EXPECT_TRUE(host_.scriptDone());
}

TEST_F(SealedWindow, ThePasteIsCutAtACharacterAfter6000AndNothingIsRefused) {
    writeBytes(sealedPath(), journalOf({TextEntry{"Monday", "March 02, 2026", "", 0}}));
    auto window = open();
    auto* box = control<QPlainTextEdit>(*window, "Text3");
    // Letters of no Western European code page come in as they are, with no beep.
    typeText(box, QStringLiteral("ж"));
    QApplication::clipboard()->setText(QString(5998, QLatin1Char('a')) + QStringLiteral("😀😀"));
    host_.expectMessage(
        QStringLiteral("The text did not fit in the entry: 1 character was left out. An entry "
                       "holds 6000 characters, and a line break takes two."));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host_.scriptDone());
    // Full: a typed character adds nothing, and beeps.
    typeText(box, QStringLiteral("ю"));
    EXPECT_EQ(host_.beeps(), 1);
    const QString expected = QStringLiteral("ж") + QString(5998, QLatin1Char('a')) + QStringLiteral("😀");
    EXPECT_EQ(box->toPlainText(), expected);
    host_.expectMessage("Entry Saved");
    click(*window, "cmdSave");
    EXPECT_EQ(entries()[0]->text, expected.toStdString());
}

TEST_F(SealedWindow, TheDraftHoldsOnlySealedBytesAndIsStoredAtTheNextStart) {
    writeBytes(sealedPath(), journalOf({kFirst, kSecond}));
    const QString typed = QStringLiteral(" и ещё немного");
    {
        auto window = open();
        auto* box = control<QPlainTextEdit>(*window, "Text3");
        box->moveCursor(QTextCursor::End);
        typeText(box, typed);
        // The draft's timer runs out at once.
        auto* timer = window->findChild<QTimer*>(QStringLiteral("draftTimer"));
        ASSERT_NE(timer, nullptr);
        QTimerEvent due(timer->timerId());
        QCoreApplication::sendEvent(timer, &due);
        window->waitForDraft();
        const std::string draft = readBytes(folder_.file("entries.sealed-draft"));
        EXPECT_EQ(draft.size(), 49180u);
        EXPECT_EQ(draft.find(typed.toStdString()), std::string::npos);
        EXPECT_EQ(draft.find("Rain all day"), std::string::npos);
        // The window goes as a killed program's would: nothing stored, the draft left behind.
    }
    EXPECT_EQ(entries()[1], kSecond);
    host_.expectInput("Enter password:", QString::fromUtf8(kPassword))
        .expectMessage(QStringLiteral("What was typed into entry 2 (Tuesday, March 03, 2026) before Wendle "
                                      "Journal 95 last ended was not saved then. It has been kept."));
    auto window = start();
    EXPECT_EQ(shownText(*window), QStringLiteral("Rain all day") + typed);
    EXPECT_EQ(entries()[1]->text, ("Rain all day" + typed).toStdString());
    EXPECT_FALSE(std::filesystem::exists(folder_.file("entries.sealed-draft")));
    EXPECT_TRUE(host_.scriptDone());
}

TEST_F(SealedWindow, AnEndRequestWhileTheKeyIsDerivedEndsCleanly) {
    // A costlier derivation than the other tests', so that the request surely comes while it runs.
    std::string file = journalOf({kFirst});
    const std::vector<unsigned char> slow = sealed::createHeader(kPassword, {2, 32ull << 20}).header;
    std::copy(slow.begin(), slow.end(), file.begin());
    writeBytes(sealedPath(), file);
    journal_window::Form1 window(host_);
    host_.expectInput("Enter password:", QString::fromUtf8(kPassword)).whileOpen([&] {
        // The first pass of the event loop after the answer puts up the busy cursor; the request comes in
        // the next, while the key is being derived.
        QTimer::singleShot(0, &window,
                           [&] { QTimer::singleShot(0, &window, [&] { window.endOnRequest(); }); });
    });
    EXPECT_FALSE(window.Load());
    EXPECT_TRUE(host_.ended());
    EXPECT_EQ(host_.exitStatus(), 0);
    // Nothing of the journal was opened or shown after the request.
    EXPECT_FALSE(window.windowTitle().startsWith(QStringLiteral("Wendle Journal Entry")));
    EXPECT_EQ(readBytes(sealedPath()), file);
    EXPECT_EQ(folderFiles(folder_.path()).size(), 1u);
}

TEST_F(SealedWindow, NoCoreDumpOnceTheKeyIsAskedForAndNoKeyWhereThatCannotBeMade) {
    writeBytes(sealedPath(), journalOf({kFirst}));
    {
        testing_support::ScopedSysCalls restore;
        store::sysCalls().prctl = [](int, unsigned long) {
            errno = EPERM;
            return -1;
        };
        host_.expectMessage(QStringLiteral(
            "Wendle Journal 95 cannot turn off the core dumps of this program: Operation not permitted."));
        journal_window::Form1 window(host_);
        EXPECT_FALSE(window.Load());
        EXPECT_EQ(host_.exitStatus(), 1);
        EXPECT_TRUE(host_.scriptDone());
    }
    auto window = open();
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

}  // namespace
