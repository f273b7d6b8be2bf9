#include "password/password_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "password/password_gate.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

// One 20-byte record as the file holds it.
std::string rec(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

const QString kNotSet = QStringLiteral("Password not set!");
const QString kSet =
    QStringLiteral("Password set. It will be asked for the next time Wendle Journal starts.");
const QString kTooLong =
    QStringLiteral("Password not set: a password can have at most 20 characters. Nothing was changed.");
const QString kCannotKeep = QStringLiteral(
    "Password not set: it holds a character that the journal cannot keep. A password can hold the letters, "
    "digits and signs of Western European languages. Nothing was changed.");

enum class Command { SetPassword, KeyImage, DisablePassword };

void run(Command command, ScriptedHost& host, password::PasswordState& state) {
    switch (command) {
        case Command::SetPassword: password::SetPassword(host, nullptr, state, /*confirm=*/true); break;
        case Command::KeyImage: password::SetPassword(host, nullptr, state, /*confirm=*/false); break;
        case Command::DisablePassword:
            password::DisablePassword(host, nullptr, host.folder().toStdString());
            break;
    }
}

struct CommandCase {
    const char* name;
    std::optional<std::string> before;  // password.dat before the command; none: no file
    Command command;
    QString answer;                    // typed for a new password ("" is Cancel)
    std::optional<std::string> after;  // password.dat afterwards; none: gone
    std::vector<QString> messages;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class PasswordCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(PasswordCommandTest, LeavesTheFileAsTheCommandSays) {
    const CommandCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder.file("password.dat");
    if (c.before) writeBytes(file, *c.before);
    ScriptedHost host(QString::fromStdString(folder.path()));
    if (c.command != Command::DisablePassword)
        host.expectInput(QStringLiteral("Enter new password"), c.answer);
    for (const QString& m : c.messages) host.expectMessage(m);
    password::PasswordState state;

    run(c.command, host, state);

    EXPECT_TRUE(host.scriptDone());
    EXPECT_FALSE(host.ended());
    EXPECT_FALSE(state.PasswordFileNo.isOpen());
    if (c.after) {
        EXPECT_EQ(readBytes(file), *c.after);
    } else {
        EXPECT_FALSE(fileExists(file));
    }
    const QString secret = c.answer.trimmed();
    for (const ShownDialog& d : host.dialogs()) {
        SCOPED_TRACE(d.text.toStdString());
        if (!secret.isEmpty()) {
            EXPECT_FALSE(d.text.contains(secret, Qt::CaseInsensitive));
            EXPECT_FALSE(d.title.contains(secret, Qt::CaseInsensitive));
        }
        if (d.kind == ShownDialog::Kind::Input) {
            EXPECT_EQ(d.title, QStringLiteral("Password Entry"));
            EXPECT_TRUE(d.masked);
        } else {
            EXPECT_EQ(d.title, platform::kApplicationTitle);
            EXPECT_EQ(d.icon, platform::MessageIcon::None);
            EXPECT_EQ(d.buttons, platform::MessageButtons::Ok);
        }
    }
}

const std::string kThreeRecords = rec("Zebra7") + rec("Quokka") + rec("Marmot");

// clang-format off
const CommandCase kCommandCases[] = {
    // name                                    before         command                   typed                          after                  messages
    {"SetWritesRecordOneAndConfirms",          std::nullopt,  Command::SetPassword,     "Zebra7",                      rec("Zebra7"),         {kSet}},
    {"KeyImageSetsSilently",                   std::nullopt,  Command::KeyImage,        "Zebra7",                      rec("Zebra7"),         {}},
    {"CancelWhileSetRemovesThePassword",       rec("Zebra7"), Command::SetPassword,     "",                            std::nullopt,          {kNotSet}},
    {"KeyImageCancelRemovesThePasswordToo",    rec("Zebra7"), Command::KeyImage,        "",                            std::nullopt,          {kNotSet}},
    {"CancelWithoutPasswordLeavesNoFile",      std::nullopt,  Command::SetPassword,     "",                            std::nullopt,          {kNotSet}},
    {"BlanksOnlyAreEmpty",                     rec("Zebra7"), Command::SetPassword,     "     ",                       std::nullopt,          {kNotSet}},
    {"TwentyBlanksThenTextAreEmpty",           rec("Zebra7"), Command::SetPassword,     QString(20, ' ') + "Quokka",   std::nullopt,          {kNotSet}},
    {"TwentyCharactersAreKept",                std::nullopt,  Command::SetPassword,     QString::fromUtf8("abcdefghijklmnopqrsü"), "abcdefghijklmnopqrs\xFC", {kSet}},
    {"TwentyOneCharactersChangeNothing",       rec("Zebra7"), Command::SetPassword,     "abcdefghijklmnopqrstu",       rec("Zebra7"),         {kTooLong}},
    {"TwentyFiveAtTheKeyImageStoreNothing",    std::nullopt,  Command::KeyImage,        "abcdefghijklmnopqrstuvwxy",   std::nullopt,          {kTooLong}},
    {"TrailingBlanksCountTowardsTheTwenty",    std::nullopt,  Command::SetPassword,     "abcdefghijklmnopqrs  ",       std::nullopt,          {kTooLong}},
    {"AnEmojiIsOneCharacterOfTwenty",          std::nullopt,  Command::SetPassword,     QString::fromUtf8("abcdefghijklmnopqrs😀"), std::nullopt, {kCannotKeep}},
    {"LeadingBlanksAndCaseKept",               std::nullopt,  Command::SetPassword,     "  KiWi",                      rec("  KiWi"),         {kSet}},
    {"OverwriteKeepsOneRecord",                rec("Zebra7"), Command::SetPassword,     "Ocelot",                      rec("Ocelot"),         {kSet}},
    {"OnlyRecordOneIsReplaced",                kThreeRecords, Command::KeyImage,        "Ocelot",                      rec("Ocelot") + rec("Quokka") + rec("Marmot"), {}},
    {"CyrillicChangesNothing",                 rec("Zebra7"), Command::SetPassword,     QString::fromUtf8("пароль"),   rec("Zebra7"),         {kCannotKeep}},
    {"GreekAtTheKeyImageStoresNothing",        std::nullopt,  Command::KeyImage,        QString::fromUtf8("κωδικός"),  std::nullopt,          {kCannotKeep}},
    {"OneSignOutsideChangesNothing",           std::nullopt,  Command::SetPassword,     QString::fromUtf8("Caf€✓!"),   std::nullopt,          {kCannotKeep}},
    {"EuroAndTypographicQuotesAreKept",        std::nullopt,  Command::SetPassword,     QString::fromUtf8("Caf€ “x” ‘y’"), rec("Caf\x80 \x93x\x94 \x91y\x92"), {kSet}},
    {"QuestionMarksThemselvesAreKept",         std::nullopt,  Command::SetPassword,     "??????",                      rec("??????"),         {kSet}},
    {"DisableRemovesThePassword",              rec("Zebra7"), Command::DisablePassword, "",                            std::nullopt,          {"Password disabled."}},
    {"DisableWithoutPassword",                 std::nullopt,  Command::DisablePassword, "",                            std::nullopt,          {"No password has been set!"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Commands, PasswordCommandTest, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

// What a set password does at the next start: the two ends must agree on cutting, blanks and case.
struct NextStartCase {
    const char* name;
    std::optional<std::string> before;
    QString setTo;
    QString typedAtStart;
    bool passes;
};

void PrintTo(const NextStartCase& c, std::ostream* out) { *out << c.name; }

class PasswordNextStartTest : public testing::TestWithParam<NextStartCase> {};

TEST_P(PasswordNextStartTest, GateAnswersWhatWasSet) {
    const NextStartCase& c = GetParam();
    TempFolder folder;
    if (c.before) writeBytes(folder.file("password.dat"), *c.before);
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput(QStringLiteral("Enter new password"), c.setTo);
    host.expectInput(QStringLiteral("Enter password:"), c.typedAtStart);
    if (!c.passes) host.expectMessage(QStringLiteral("Password INCORRECT!"));
    password::PasswordState running;
    password::SetPassword(host, nullptr, running, /*confirm=*/false);

    password::PasswordState nextStart;
    EXPECT_EQ(password::PasswordGate(host, nullptr, nextStart), c.passes);
    EXPECT_TRUE(host.scriptDone());
}

// clang-format off
const NextStartCase kNextStartCases[] = {
    // name                                before         set to                       typed at the next start      passes
    {"TwentyLettersInOtherCase",           std::nullopt,  "abcdefghijklmnopqrst",      "ABCDEFGHIJKLMNOPQRST",      true},
    {"LeadingBlanksNotTyped",              std::nullopt,  "  KiWi",                    "kiwi",                      true},
    {"LeadingBlanksTypedRejected",         std::nullopt,  "  KiWi",                    "  kiwi",                    false},
    {"NewFirstRecordAccepted",             kThreeRecords, "Ocelot",                    "ocelot",                    true},
    {"OldFirstRecordGone",                 kThreeRecords, "Ocelot",                    "zebra7",                    false},
    {"OldSecondRecordStillAccepted",       kThreeRecords, "Ocelot",                    "QUOKKA",                    true},
    {"OldThirdRecordStillAccepted",        kThreeRecords, "Ocelot",                    "marmot",                    true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(NextStart, PasswordNextStartTest, testing::ValuesIn(kNextStartCases),
                         [](const testing::TestParamInfo<NextStartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PasswordCommands, CreatesThePasswordFileForItsOwnerOnly) {
    TempFolder folder;
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput(QStringLiteral("Enter new password"), "Zebra7").expectMessage(kSet);
    password::PasswordState state;
    // With no umask at all, the mode is the one the program asks for.
    const mode_t saved = umask(0);
    password::SetPassword(host, nullptr, state, /*confirm=*/true);
    umask(saved);

    struct stat info {};
    ASSERT_EQ(stat(folder.file("password.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(PasswordCommands, DisableTwiceFindsNothingTheSecondTime) {
    TempFolder folder;
    writeBytes(folder.file("password.dat"), rec("Zebra7"));
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectMessage("Password disabled.").expectMessage("No password has been set!");

    password::DisablePassword(host, nullptr, folder.path());
    password::DisablePassword(host, nullptr, folder.path());
    EXPECT_TRUE(host.scriptDone());
}

}  // namespace
