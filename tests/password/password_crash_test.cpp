// Setting a password must never lock the user out: whatever stops it (a failing system call, a kill, a
// crash while the question is open), the folder afterwards holds the old password file or the new one,
// whole, and the gate opens with one of the two passwords.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "password/password_commands.h"
#include "password/password_file.h"
#include "password/password_gate.h"
#include "store/fixed_text.h"
#include "store/store_error.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string rec(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

std::optional<std::string> fileIfAny(const std::string& path) {
    if (!fileExists(path)) return std::nullopt;
    return readBytes(path);
}

std::string describe(const std::optional<std::string>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes beginning \"" + bytes->substr(0, 20) + "\""
                 : "no file";
}

// The host of a test that looks at the folder at the moment the question is on the screen, when a
// crash or a logout would find it as it is.
class LookingHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override {
        const std::string where = folder().toStdString();
        passwordFile = fileIfAny(where + "/password.dat");
        scratchFile = fileIfAny(where + "/password.tmp");
        return ScriptedHost::inputBox(parent, prompt, title, masked);
    }
    std::optional<std::string> passwordFile, scratchFile;
};

TEST(PasswordCrash, NothingChangesWhileTheQuestionIsOpen) {
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(), std::optional(rec("Zebra7"))}) {
        SCOPED_TRACE(describe(before));
        TempFolder folder;
        if (before) writeBytes(folder.file("password.dat"), *before);
        LookingHost host(QString::fromStdString(folder.path()));
        host.expectInput(QStringLiteral("Enter new password"), "Ocelot");
        password::PasswordState state;

        password::SetPassword(host, nullptr, state, /*confirm=*/false);

        EXPECT_EQ(host.passwordFile, before);  // with none set, still none: not an empty file
        EXPECT_EQ(host.scratchFile, std::nullopt);
        EXPECT_EQ(readBytes(folder.file("password.dat")), rec("Ocelot"));
        EXPECT_FALSE(fileExists(folder.file("password.tmp")));
    }
}

struct FaultCase {
    const char* name;
    std::optional<std::string> before;    // password.dat before the set; none: no file
    std::optional<std::string> leftover;  // a password.tmp an earlier cut set left behind
    QString answer;
    std::optional<std::string> after;  // password.dat after a set that went through; none: gone
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class PasswordFaultTest : public testing::TestWithParam<FaultCase> {};

// Each system call of the set fails in turn, call 1, call 2, ..., until a run has no call left to fail.
TEST_P(PasswordFaultTest, EveryFailingCallLeavesTheOldFileOrTheNew) {
    const FaultCase& c = GetParam();
    bool allFailuresMade = false;
    int failAt = 1;
    for (; !allFailuresMade && failAt < 200; ++failAt) {
        SCOPED_TRACE("system call " + std::to_string(failAt) + " fails");
        TempFolder folder;
        const std::string file = folder.file("password.dat");
        const std::string scratch = folder.file("password.tmp");
        if (c.before) writeBytes(file, *c.before);
        if (c.leftover) writeBytes(scratch, *c.leftover);
        ScriptedHost host(QString::fromStdString(folder.path()));
        host.expectInput(QStringLiteral("Enter new password"), c.answer);
        if (c.answer.trimmed().isEmpty()) host.expectMessage(QStringLiteral("Password not set!"));
        password::PasswordState state;
        const int descriptors = openDescriptors();

        bool threw = false;
        {
            FailNthCall inject(failAt);
            try {
                // The key image: a set that goes through shows nothing, so every run has the same script.
                password::SetPassword(host, nullptr, state, /*confirm=*/false);
            } catch (const store::StoreError& e) {
                threw = true;
                EXPECT_EQ(std::string(e.what()).find("Ocelot"), std::string::npos);
            }
            allFailuresMade = !inject.hasFailed();
        }

        EXPECT_TRUE(host.scriptDone());
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_FALSE(state.PasswordFileNo.isOpen());
        const std::optional<std::string> now = fileIfAny(file);
        if (!threw) {
            EXPECT_EQ(now, c.after) << describe(now);
        } else {
            EXPECT_TRUE(now == c.before || now == c.after) << describe(now);
        }
        // A scratch file stays only where its own removal was the call that failed.
        const std::optional<std::string> left = fileIfAny(scratch);
        if (left) {
            EXPECT_TRUE(threw);
            EXPECT_EQ(left, c.leftover);
        }
    }
    EXPECT_TRUE(allFailuresMade);
    EXPECT_GT(failAt, 5);  // the set made calls at all, so the loop did test something
}

std::string manyRecords(int32_t count) {
    std::string bytes;
    for (int32_t n = 1; n <= count; ++n) bytes += rec("old" + std::to_string(n));
    return bytes;
}

const std::string kLaterRecords = rec("Quokka") + rec("Marmot") + "tail7";
// Longer than one block of the copy, so the old records go over in more than one read and write.
const std::string kManyRecords = manyRecords(60000) + "end";

// clang-format off
const FaultCase kFaultCases[] = {
    // name                  password.dat before            password.tmp         typed     password.dat after
    {"NoPasswordYet",        std::nullopt,                  std::nullopt,        "Ocelot", rec("Ocelot")},
    {"ReplacesTheOld",       rec("Zebra7"),                 std::nullopt,        "Ocelot", rec("Ocelot")},
    {"KeepsLaterRecords",    rec("Zebra7") + kLaterRecords, std::nullopt,        "Ocelot", rec("Ocelot") + kLaterRecords},
    {"KeepsAFileOfManyBlocks", rec("Zebra7") + kManyRecords, std::nullopt,       "Ocelot", rec("Ocelot") + kManyRecords},
    {"OldFileShorterThanARecord", std::string("Zeb"),       std::nullopt,        "Ocelot", rec("Ocelot")},
    {"RemovesALeftover",     rec("Zebra7"),                 std::string("stale"), "Ocelot", rec("Ocelot")},
    {"BlankAnswerRemoves",   rec("Zebra7"),                 std::nullopt,        "",       std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, PasswordFaultTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// When the rename fails and then so does the removal of the scratch file, the scratch file stays; the
// error is the rename's, password.dat is untouched, and the next set clears the scratch file away.
TEST(PasswordCrash, AScratchFileThatCannotBeRemovedWaitsForTheNextSet) {
    TempFolder folder;
    writeBytes(folder.file("password.dat"), rec("Zebra7"));
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput(QStringLiteral("Enter new password"), "Ocelot");
    host.expectInput(QStringLiteral("Enter new password"), "Wombat");
    password::PasswordState state;
    {
        ScopedSysCalls restore;
        store::sysCalls().rename = [](const char*, const char*) {
            errno = EXDEV;
            return -1;
        };
        // Nothing there is nothing to remove; a file that is there cannot be removed.
        store::sysCalls().unlink = [](const char* path) {
            if (access(path, F_OK) != 0) return store::realSysCalls().unlink(path);
            errno = EACCES;
            return -1;
        };
        try {
            password::SetPassword(host, nullptr, state, /*confirm=*/false);
            ADD_FAILURE() << "no error";
        } catch (const store::StoreError& e) {
            EXPECT_EQ(e.operation(), "rename");
            EXPECT_EQ(e.file(), folder.file("password.tmp"));
        }
    }
    EXPECT_EQ(readBytes(folder.file("password.dat")), rec("Zebra7"));
    EXPECT_TRUE(fileExists(folder.file("password.tmp")));

    password::SetPassword(host, nullptr, state, /*confirm=*/false);
    EXPECT_EQ(readBytes(folder.file("password.dat")), rec("Wombat"));
    EXPECT_FALSE(fileExists(folder.file("password.tmp")));
}

// A child process sets two passwords in turn, as fast as it can, and is killed at a random moment; then
// the folder is looked at as the next start would find it. The seed is fixed, so every run kills at the
// same offsets, and each offset lands wherever the child happens to be on that run.
TEST(PasswordCrash, AKillAtAnyMomentLeavesAPasswordThatOpens) {
    TempFolder folder;
    const std::string file = folder.file("password.dat");
    writeBytes(file, rec("Ocelot") + kLaterRecords);
    password::PasswordRecord ocelot, wombat;
    store::putFixedText(ocelot.PasswordText, "Ocelot");
    store::putFixedText(wombat.PasswordText, "Wombat");

    std::mt19937 random(20260305);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    const int trials = kSanitized ? 150 : 600;
    int scratchLeft = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const testing_support::ChildEnd end = testing_support::runAndKill(
            [&] {
                for (unsigned i = 0;; ++i)
                    password::WritePasswordFile(folder.path(), i % 2 ? ocelot : wombat);
            },
            delayMicroseconds(random));
        ASSERT_EQ(end, testing_support::ChildEnd::Killed) << "the child stopped by itself";

        ASSERT_TRUE(fileExists(file)) << "no password file at all";
        const std::string bytes = readBytes(file);
        const bool isOcelot = bytes == rec("Ocelot") + kLaterRecords;
        const bool isWombat = bytes == rec("Wombat") + kLaterRecords;
        ASSERT_TRUE(isOcelot || isWombat) << describe(bytes);
        if (fileExists(folder.file("password.tmp"))) ++scratchLeft;

        ScriptedHost host(QString::fromStdString(folder.path()));
        host.expectInput(QStringLiteral("Enter password:"), isOcelot ? "ocelot" : "WOMBAT");
        password::PasswordState nextStart;
        ASSERT_TRUE(password::PasswordGate(host, nullptr, nextStart));
    }
    // How many kills fell inside a write rather than between two: a sign the kills hit where it matters.
    RecordProperty("kills_inside_a_write", scratchLeft);
    testing_support::expectKillsLandedMidWrite(scratchLeft, trials, trials / 10, "password.tmp left");
}

// --- A power cut before every call of Set Password and Disable Password. ---

// The power goes before each call of the command in turn (and once after its last); every disk that cut
// can leave (unflushed pages dropped, kept, torn, or sectors of garbage; unflushed changes of names kept
// in their order up to any point) then comes back, and password.dat must be the old file or the new one,
// whole, and open with its password; after the command returned, the new one.
struct CutCase {
    const char* name;
    std::optional<std::string> before;  // password.dat before; none: no file
    std::optional<QString> answer;      // the answer to Set Password; none: Disable Password
    std::optional<std::string> after;   // password.dat after; none: gone
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PasswordPowerCut : public testing::TestWithParam<CutCase> {
protected:
    static void run(const CutCase& c, const std::string& folder) {
        ScriptedHost host(QString::fromStdString(folder));
        password::PasswordState state;
        if (c.answer) {
            host.expectInput(QStringLiteral("Enter new password"), *c.answer);
            if (c.answer->trimmed().isEmpty()) host.expectMessage(QStringLiteral("Password not set!"));
            password::SetPassword(host, nullptr, state, /*confirm=*/false);
        } else {
            host.expectMessage(QStringLiteral("Password disabled."));
            password::DisablePassword(host, nullptr, folder);
        }
        EXPECT_TRUE(host.scriptDone());
    }

    // The password a whole file opens with: its first record, as typed.
    static QString passwordOf(const std::string& bytes) {
        return QString::fromStdString(bytes.substr(0, 20)).trimmed();
    }

    int cutAndStart(int cutAt, int calls) {
        const CutCase& c = GetParam();
        MemoryFolder live;
        const std::string file = live.file("password.dat");
        if (c.before) writeBytes(file, *c.before);
        std::vector<std::pair<std::string, PowerCut::Disk>> disks;
        std::vector<std::string> hows;
        int made = 0;
        {
            PowerCut cut(live.path(), cutAt);
            run(c, live.path());
            cut.takePicture();
            made = cut.calls();
            for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names) {
                    disks.emplace_back(fate, cut.disk(choice, names));
                    hows.push_back(name + ", " + std::to_string(names) + " of " +
                                   std::to_string(cut.unflushedNameChanges()) + " name changes kept");
                }
            }
        }
        if (cutAt == 0) return made;
        PowerCutTable& table = PowerCutTable::shared();
        for (size_t i = 0; i < disks.size(); ++i) {
            const auto& [fate, disk] = disks[i];
            SCOPED_TRACE(hows[i]);
            // A state seen before is judged once; but after the command's end every state must be the new.
            const bool first = table.firstTime(c.name, fate, disk);
            if (!first && cutAt <= calls) continue;
            const PowerBack back(disk, live.path());
            const std::optional<std::string> now = fileIfAny(file);
            using Outcome = PowerCutTable::Outcome;
            const Outcome outcome = now == c.before  ? Outcome::Old
                                    : now == c.after ? Outcome::New
                                                     : Outcome::Neither;
            if (first) table.count(c.name, fate, outcome);
            if (cutAt > calls) {
                EXPECT_EQ(now, c.after) << "what the command did is not on the disk";
            }
            if (outcome == Outcome::Neither) {
                ADD_FAILURE() << "password.dat is neither the old file nor the new: " << describe(now);
                continue;
            }
            // The next start's gate opens with the password of the file it finds.
            if (now) {
                ScriptedHost host(QString::fromStdString(live.path()));
                host.expectInput(QStringLiteral("Enter password:"), passwordOf(*now));
                password::PasswordState nextStart;
                EXPECT_TRUE(password::PasswordGate(host, nullptr, nextStart));
                EXPECT_TRUE(host.scriptDone());
            }
        }
        return made;
    }
};

TEST_P(PasswordPowerCut, LeavesTheOldFileOrTheNewAndAfterItsEndTheNew) {
    const int calls = cutAndStart(0, 0);
    ASSERT_GT(calls, 2);
    for (int cutAt = 1; cutAt <= calls + 1 && !HasFailure(); ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt, calls);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PasswordPowerCut,
    testing::Values(CutCase{"SetPasswordOverAnOldFile", rec("Zebra7") + kLaterRecords,
                            QStringLiteral("Ocelot"), rec("Ocelot") + kLaterRecords},
                    CutCase{"SetPasswordBlankRemovesIt", rec("Zebra7"), QString(), std::nullopt},
                    CutCase{"DisablePassword", rec("Zebra7") + kLaterRecords, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
