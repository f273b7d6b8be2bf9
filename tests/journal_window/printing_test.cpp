// File, Print... through the real dialogs: the range asked first, then Qt's print dialog, answered as a
// person would (a PDF file chosen as the printer), and the PDF's text read back with pdftotext. Printing
// writes nothing of the journal's folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "journal_window/printing.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::journalBytes;
using testing_support::recordBytes;

std::string pdfText(const std::string& path) {
    const std::string command = "pdftotext -enc UTF-8 '" + path + "' -";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
    EXPECT_EQ(::pclose(pipe), 0) << "pdftotext " << path;
    return text;
}

// Answers the two dialogs of Print... in turn as they come up: `range` is given the range dialog, and the
// print dialog then prints to `pdf`, or is cancelled where `pdf` is empty. Any dialog left open at the end
// is closed, so that a failing test cannot hang.
class PrintAnswers {
public:
    PrintAnswers(std::function<void(journal_window::PrintRangeDialog&)> range, std::string pdf)
        : range_(std::move(range)), pdf_(std::move(pdf)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    bool rangeAnswered = false;
    bool printAnswered = false;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<journal_window::PrintRangeDialog*>(modal); dialog && !rangeAnswered) {
            rangeAnswered = true;
            range_(*dialog);
        } else if (auto* print = qobject_cast<QPrintDialog*>(modal); print && !printAnswered) {
            printAnswered = true;
            if (pdf_.empty()) {
                print->reject();
                return;
            }
            auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(QString::fromStdString(pdf_));
            print->accept();
        }
    }
    std::function<void(journal_window::PrintRangeDialog&)> range_;
    std::string pdf_;
    QTimer timer_;
};

void pressOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

class PrintingTest : public testing::Test, protected testing_support::JournalWindowOf<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(
            journalBytes({recordBytes("Monday", "March 02, 2026", "First entry", 5),
                          recordBytes("Tuesday", "March 03, 2026", "Second & <b>bold</b>\r\nline two", 2),
                          recordBytes("Wednesday", "March 04, 2026", "Third entry", 0),
                          recordBytes("Thursday", "March 05, 2026", "Fourth entry", 3)})));
        form->show();
        // The entry shown (4) with words typed and not stored.
        auto* text = find<QPlainTextEdit>("Text3");
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, " typed");
        journalBefore_ = journal();
    }
    // Print... with the range and print dialogs answered; the PDF's text.
    std::string print(const std::function<void(journal_window::PrintRangeDialog&)>& range,
                      bool cancel = false) {
        const std::string pdf = folder.file("printed.pdf");
        PrintAnswers answers(range, cancel ? "" : pdf);
        find<QAction>("mnuFilePrint")->trigger();
        EXPECT_TRUE(answers.rangeAnswered);
        EXPECT_EQ(journal(), journalBefore_) << "printing wrote the journal";
        return cancel || !answers.printAnswered ? std::string() : pdfText(pdf);
    }
    std::string journalBefore_;
};

TEST_F(PrintingTest, TheEntryShownIsPrintedAsTheWindowShowsIt) {
    const std::string text = print([](journal_window::PrintRangeDialog& d) { pressOk(d); });
    EXPECT_NE(text.find("Entry 4: Thursday, March 05, 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("Rating: Average"), std::string::npos) << text;
    EXPECT_NE(text.find("Fourth entry typed"), std::string::npos) << text;
    EXPECT_EQ(text.find("Entry 3"), std::string::npos) << text;
}

TEST_F(PrintingTest, ARangeIsPrintedInOrderWithTheShownEntryAsShown) {
    const std::string text = print([](journal_window::PrintRangeDialog& d) {
        // The last entry first, then the first: the range follows so that it runs forward.
        d.findChild<QSpinBox*>(QStringLiteral("spinTo"))->setValue(2);
        d.findChild<QSpinBox*>(QStringLiteral("spinFrom"))->setValue(2);
        d.findChild<QSpinBox*>(QStringLiteral("spinTo"))->setValue(4);
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("optRange"))->isChecked());
        pressOk(d);
    });
    const std::vector<std::string> inOrder = {
        "Entry 2: Tuesday, March 03, 2026",   "Rating: Bad",       "Second & <b>bold</b>\nline two",
        "Entry 3: Wednesday, March 04, 2026", "Rating: none",      "Third entry",
        "Entry 4: Thursday, March 05, 2026",  "Fourth entry typed"};
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in:\n" << text;
        at = found + part.size();
    }
    EXPECT_EQ(text.find("Entry 1"), std::string::npos) << text;
}

// A file the printer cannot make is told, not taken for pages printed.
TEST_F(PrintingTest, APrinterThatFailsIsTold) {
    const std::string pdf = folder.file("no-such-folder/printed.pdf");
    host.expectMessage(
        QStringLiteral("The entries could not be printed to %1.").arg(QString::fromStdString(pdf)));
    PrintAnswers answers([](journal_window::PrintRangeDialog& d) { pressOk(d); }, pdf);
    find<QAction>("mnuFilePrint")->trigger();
    EXPECT_TRUE(answers.printAnswered);
    EXPECT_TRUE(host.scriptDone());
    ASSERT_FALSE(host.dialogs().empty());
    EXPECT_EQ(host.dialogs().back().icon, platform::MessageIcon::Exclamation);
}

TEST_F(PrintingTest, CancellingEitherDialogPrintsNothing) {
    print([](journal_window::PrintRangeDialog& d) { d.reject(); }, true);
    print([](journal_window::PrintRangeDialog& d) { pressOk(d); }, true);
    EXPECT_FALSE(std::filesystem::exists(folder.file("printed.pdf")));
}

// A sealed journal's entries are UTF-8 of any script, and one record may not open: each is printed as the
// window would show it, the damaged one said to be damaged, by number.
TEST(SealedPrinting, AnyScriptAndADamagedRecord) {
    testing_support::JournalWindowOf<> window;
    std::string file = sealed_testing::journalOf({{"понедельник", "марта 02, 2026", "Привет, мир", 4},
                                                  {"Tuesday", "March 03, 2026", "lost", 2},
                                                  {"水曜日", "2026年3月4日", "今天下雪了。Καλημέρα.", 3}});
    file[sealed_testing::kHeader + sealed_testing::kRecord + 100] ^= 1;
    testing_support::writeBytes(window.folder.file("entries.sealed"), file);
    window.host.expectInput(QStringLiteral("Enter password:"), QString::fromUtf8(sealed_testing::kPassword));
    ASSERT_TRUE(window.load());
    window.form->show();
    const std::string pdf = window.folder.file("printed.pdf");
    PrintAnswers answers(
        [](journal_window::PrintRangeDialog& d) {
            d.findChild<QRadioButton*>(QStringLiteral("optRange"))->setChecked(true);
            pressOk(d);
        },
        pdf);
    window.find<QAction>("mnuFilePrint")->trigger();
    ASSERT_TRUE(answers.printAnswered);
    const std::string text = pdfText(pdf);
    for (const char* part : {"Entry 1: понедельник, марта 02, 2026", "Rating: Good", "Привет, мир", "Entry 2",
                             "(This entry is damaged and cannot be read.)", "Entry 3: 水曜日, 2026年3月4日",
                             "今天下雪了。Καλημέρα."}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
    }
    EXPECT_EQ(text.find("lost"), std::string::npos) << text;
    EXPECT_EQ(testing_support::readBytes(window.folder.file("entries.sealed")), file)
        << "printing wrote the journal";
}

}  // namespace
