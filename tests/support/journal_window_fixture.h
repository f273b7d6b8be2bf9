#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "journal_window/form1.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_host.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

// Readable failure messages for texts of the window.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPoint& p, std::ostream* out) { *out << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << " x " << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace testing_support {

// The control of that name in the window, failing the test where there is none.
template <typename T>
T* control(const QObject& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}
template <typename T>
T* control(const QObject& window, const char* name) {
    return control<T>(window, QString::fromLatin1(name));
}

// One journal window over entries.dat in a folder of its own, on a fake host: a ScriptedHost, or an
// AnsweringHost where a test compares two runs whose dialogs it cannot foresee.
template <class FakeHost = ScriptedHost>
struct JournalWindowOf {
    TempFolder folder;
    FakeHost host{QString::fromStdString(folder.path())};
    std::optional<journal_window::Form1> form;

    std::string journalPath() const { return folder.file("entries.dat"); }
    std::string journal() const { return readBytes(journalPath()); }
    void writeJournal(std::string_view bytes) const { writeBytes(journalPath(), bytes); }

    // Makes the window and loads the journal, as Form3's OK does; false where the load failed.
    bool load() {
        form.emplace(host);
        return form->Load();
    }
    // Writes the journal first.
    bool load(std::string_view bytes) {
        writeJournal(bytes);
        return load();
    }

    template <typename T>
    T* find(const char* name) const {
        return control<T>(*form, name);
    }
    template <typename T>
    T* find(const QString& name) const {
        return control<T>(*form, name);
    }
};
using JournalWindow = JournalWindowOf<>;

// The same as a gtest fixture, for tests that start the window more than once on one folder, as the next
// start of the program would: start() makes a fresh window and loads it.
class JournalTest : public testing::Test, protected JournalWindowOf<ScriptedHost> {
protected:
    // A new journal window loaded from the folder, as the next start of the program would make it.
    std::unique_ptr<journal_window::Form1> start() {
        auto window = std::make_unique<journal_window::Form1>(host);
        EXPECT_TRUE(window->Load());
        return window;
    }

    template <typename T>
    static T* control(const journal_window::Form1& window, const char* name) {
        return testing_support::control<T>(window, name);
    }

    static QString shownText(const journal_window::Form1& window) {
        return control<QPlainTextEdit>(window, "Text3")->toPlainText();
    }

    // The folder and the host under the names these tests use.
    TempFolder& folder_ = folder;
    ScriptedHost& host_ = host;
};

// The text field of record n as it lies in the journal's bytes.
inline std::string storedText(const std::string& journal, int n) {
    return journal.substr(static_cast<size_t>(n - 1) * 6057 + 55, 6000);
}

inline int16_t storedRating(const std::string& journal, int n) {
    const size_t at = static_cast<size_t>(n - 1) * 6057 + 6055;
    return static_cast<int16_t>(static_cast<unsigned char>(journal[at]) |
                                (static_cast<unsigned char>(journal[at + 1]) << 8));
}

}  // namespace testing_support
