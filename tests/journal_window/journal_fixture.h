#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <memory>
#include <ostream>
#include <string>

#include "journal_window/form1.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

// Readable failure messages for texts of the window.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
    *out << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* out) {
    *out << s.width() << " x " << s.height();
}
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace testing_support {

// A journal window on a scripted host in a fresh folder, started as OK starts it: made, then loaded.
class JournalTest : public testing::Test {
protected:
    std::string journalPath() const { return folder_.file("entries.dat"); }
    std::string journal() const { return readBytes(journalPath()); }
    void writeJournal(std::string_view bytes) const { writeBytes(journalPath(), bytes); }

    // A new journal window loaded from the folder, as the next start of the program would make it.
    std::unique_ptr<journal_window::Form1> start() {
        auto form = std::make_unique<journal_window::Form1>(host_);
        EXPECT_TRUE(form->Load());
        return form;
    }

    template <typename T>
    static T* control(const journal_window::Form1& form, const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString shownText(const journal_window::Form1& form) {
        return control<QPlainTextEdit>(form, "Text3")->toPlainText();
    }

    TempFolder folder_;
    ScriptedHost host_{QString::fromStdString(folder_.path())};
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
