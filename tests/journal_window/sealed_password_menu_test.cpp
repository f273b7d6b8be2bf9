// The password menu on the encrypted journal, through the window: Encrypt Journal... seals the journal
// the window holds and goes on with it, Set Password wraps its key again, and Disable Password asks, then
// decrypts it or, for text the plain journal cannot keep, lets the person keep it encrypted.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <filesystem>

#include "journal/conversion.h"
#include "journal_window/form1.h"
#include "sealed/journal_header.h"
#include "sealed/recovery_key.h"
#include "tests/support/active_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using journal_window::Form1;

const QString kFirst = QStringLiteral("Enter a password for the encrypted journal");
const QString kAgain = QStringLiteral("Enter the same password again");
const QString kNewPassword = QStringLiteral("Enter new password");
const QString kRemoved = QStringLiteral(
    "The unencrypted journal was removed. A removed file's blocks may survive on a disk until they are "
    "written over, and be read by someone who has the disk in hand. A folder on an encrypted disk leaves "
    "nothing readable behind.");
const QString kDisableQuestion = QStringLiteral(
    "Disable Password decrypts the journal: its entries will be stored unencrypted, where anyone who can "
    "read its folder can read them, and no password will be asked when Wendle Journal starts. Decrypt the "
    "journal now?");
const QString kPassword = QStringLiteral("Тихая река 🌙 and a long way home");

// The scripted host, which also keeps what the box to copy from showed.
class KeyHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    void showToCopy(QWidget*, const QString& text, const QString& toCopy, const QString& title) override {
        told.push_back(text);
        copied.push_back(toCopy);
        titles.push_back(title);
    }
    std::vector<QString> told;
    std::vector<QString> copied;
    std::vector<QString> titles;
};

using testing_support::typeText;

sealed::HeaderStatus opensWith(const std::string& folder, const QString& password) {
    const std::string file = readBytes(folder + "/entries.sealed");
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    return sealed::openWithPassword({bytes, std::min(file.size(), sealed::kHeaderSize)},
                                    password.toStdString())
        .status;
}

std::string everyFile(const std::string& folder) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) all += readBytes(entry.path().string());
    return all;
}

struct EncryptedJournal : testing::Test {
    TempFolder folder;
    KeyHost host{QString::fromStdString(folder.path())};
    std::unique_ptr<Form1> form;
    QString recoveryKey;

    void SetUp() override {
        writeBytes(folder.file("entries.dat"),
                   recordBytes("Monday", "March 02, 2026", "Heronwatch by the weir", 4) +
                       recordBytes("Tuesday", "March 03, 2026", "Kingfishers at dawn", 5));
        form = std::make_unique<Form1>(host);
        ASSERT_TRUE(form->Load());
        form->show();
        host.expectInput(kFirst, kPassword).expectInput(kAgain, kPassword).expectMessage(kRemoved);
        action("mnuPasswordEncryptJournal")->trigger();
        ASSERT_TRUE(host.scriptDone());
        ASSERT_EQ(host.copied.size(), 1u);
        const QRegularExpressionMatch key =
            QRegularExpression(QStringLiteral("^(([0-9A-Z]{4}-){12}[0-9A-Z]{4})$")).match(host.copied[0]);
        ASSERT_TRUE(key.hasMatch()) << host.copied[0].toStdString();
        recoveryKey = key.captured(1);
    }
    QAction* action(const char* name) { return form->findChild<QAction*>(name); }
};

TEST_F(EncryptedJournal, TheWindowGoesOnWithTheSealedJournalAndNoWordIsLeftInTheClear) {
    EXPECT_EQ(host.titles[0], "Recovery Key");
    EXPECT_TRUE(host.told[0].contains("write it on paper"));
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));
    EXPECT_EQ(opensWith(folder.path(), kPassword), sealed::HeaderStatus::Opened);
    const std::string all = everyFile(folder.path());
    for (const char* word : {"Heronwatch", "Kingfishers", "Monday", "March"})
        EXPECT_EQ(all.find(word), std::string::npos) << word;
    EXPECT_FALSE(action("mnuPasswordEncryptJournal")->isEnabled());
    EXPECT_EQ(form->currentEntry(), 2);
    EXPECT_EQ(form->findChild<QPlainTextEdit*>("Text3")->toPlainText(), "Kingfishers at dawn");
    const std::string file = readBytes(folder.file("entries.sealed"));
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_EQ(sealed::openWithRecoveryKey({bytes, sealed::kHeaderSize},
                                          *sealed::parseRecoveryKey(recoveryKey.toStdString()))
                  .status,
              sealed::HeaderStatus::Opened);
}

TEST_F(EncryptedJournal, SetPasswordWrapsTheKeyAgainAndAnEmptyAnswerKeepsTheOldOne) {
    const std::string before = readBytes(folder.file("entries.sealed"));
    host.expectInput(kNewPassword, "").expectMessage("Password not set! The journal keeps its password.");
    action("mnuPasswordSetPassword")->trigger();
    host.expectInput(kNewPassword, "Ω one")
        .expectInput(kAgain, "Ω two")
        .expectMessage("Password not set: the two passwords differ. The journal keeps its password.");
    action("mnuPasswordSetPassword")->trigger();
    EXPECT_TRUE(readBytes(folder.file("entries.sealed")) == before);

    host.expectInput(kNewPassword, "  Ω новый")
        .expectInput(kAgain, "  Ω новый")
        .expectMessage("Password set. It will be asked for the next time Wendle Journal starts.");
    action("mnuPasswordSetPassword")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(opensWith(folder.path(), "  Ω новый"), sealed::HeaderStatus::Opened);
    EXPECT_EQ(opensWith(folder.path(), "Ω новый"), sealed::HeaderStatus::WrongKey);
    EXPECT_EQ(opensWith(folder.path(), kPassword), sealed::HeaderStatus::WrongKey);
    const std::string after = readBytes(folder.file("entries.sealed"));
    EXPECT_TRUE(after.substr(sealed::kHeaderSize) == before.substr(sealed::kHeaderSize));
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
}

TEST_F(EncryptedJournal, DisablePasswordAsksThenDecryptsAndTheWindowGoesOnPlain) {
    const QString question = kDisableQuestion;
    host.expectMessage(question, platform::MessageAnswer::No);
    action("mnuPasswordDisablePassword")->trigger();
    EXPECT_TRUE(fileExists(folder.file("entries.sealed")));

    host.expectMessage(question, platform::MessageAnswer::Yes)
        .expectMessage("Password disabled. The journal is stored unencrypted now.");
    action("mnuPasswordDisablePassword")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_FALSE(fileExists(folder.file("entries.sealed")));
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
    EXPECT_EQ(readBytes(folder.file("entries.dat")),
              recordBytes("Monday", "March 02, 2026", "Heronwatch by the weir", 4) +
                  recordBytes("Tuesday", "March 03, 2026", "Kingfishers at dawn", 5));
    EXPECT_TRUE(action("mnuPasswordEncryptJournal")->isEnabled());
    QPlainTextEdit* box = form->findChild<QPlainTextEdit*>("Text3");
    EXPECT_EQ(box->toPlainText(), "Kingfishers at dawn");
    // The text box takes again only what the plain journal keeps: a Cyrillic letter typed adds nothing.
    box->moveCursor(QTextCursor::End);
    typeText(box, "Ж");
    EXPECT_EQ(box->toPlainText(), "Kingfishers at dawn");
}

TEST_F(EncryptedJournal, TextThePlainJournalCannotKeepIsNamedAndThePersonChooses) {
    QPlainTextEdit* box = form->findChild<QPlainTextEdit*>("Text3");
    box->moveCursor(QTextCursor::End);
    typeText(box, " Привет");
    const QString question = kDisableQuestion;
    const QString unkept = QStringLiteral(
        "These entries hold characters that the unencrypted journal cannot keep (it keeps the letters, "
        "digits "
        "and signs of Western European languages only); decrypted, they would be stored so:\n\n"
        "Entry 2: \"П\" as \"?\", \"р\" as \"?\", \"и\" as \"?\", \"в\" as \"?\", \"е\" as \"?\", "
        "\"т\" as \"?\"\n\nDecrypt the journal all the same? No keeps it encrypted.");
    host.expectMessage(question, platform::MessageAnswer::Yes)
        .expectMessage(unkept, platform::MessageAnswer::No);
    action("mnuPasswordDisablePassword")->trigger();
    EXPECT_TRUE(fileExists(folder.file("entries.sealed")));
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));

    host.expectMessage(question, platform::MessageAnswer::Yes)
        .expectMessage(unkept, platform::MessageAnswer::Yes)
        .expectMessage(
            "Password disabled. The journal is stored unencrypted now. Characters it cannot keep "
            "were changed in entry 2.");
    action("mnuPasswordDisablePassword")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(readBytes(folder.file("entries.dat")).substr(6057 + 55, 27), "Kingfishers at dawn ?????? ");
}

}  // namespace

namespace {

// The journal opened sealed at the start, behind the gate, rather than sealed in this run.
TEST(SealedAtTheStart, SetPasswordThenDisablePasswordAfterARestart) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"),
               recordBytes("Monday", "March 02, 2026", "Heronwatch by the weir", 4));
    ASSERT_EQ(journal::encryptJournal(folder.path(), "Ω first", {1, 8192}).result,
              journal::ConversionResult::Done);
    {
        ScriptedHost host(QString::fromStdString(folder.path()));
        host.expectInput("Enter password:", "Ω first");
        Form1 form(host);
        ASSERT_TRUE(form.Load());
        EXPECT_FALSE(form.findChild<QAction*>("mnuPasswordEncryptJournal")->isEnabled());
        host.expectInput(kNewPassword, "Ω second")
            .expectInput(kAgain, "Ω second")
            .expectMessage("Password set. It will be asked for the next time Wendle Journal starts.");
        form.findChild<QAction*>("mnuPasswordSetPassword")->trigger();
        EXPECT_TRUE(host.scriptDone());
    }
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput("Enter password:", "Ω second");
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    host.expectMessage(kDisableQuestion, platform::MessageAnswer::Yes)
        .expectMessage("Password disabled. The journal is stored unencrypted now.");
    form.findChild<QAction*>("mnuPasswordDisablePassword")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(readBytes(folder.file("entries.dat")),
              recordBytes("Monday", "March 02, 2026", "Heronwatch by the weir", 4));
}

}  // namespace
