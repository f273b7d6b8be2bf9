// The PDF's pages with text of the scripts a sealed journal holds, which the plain journal's code page
// cannot: each read back with pdftotext (poppler-utils), which gives back only what was drawn in a font
// that has the letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/formats.h"
#include "export/output.h"
#include "export/pdf_writer.h"
#include "tests/support/temp_folder.h"

namespace journal_export {
namespace {

std::string pdfText(const std::string& path) {
    const std::string command = "pdftotext -enc UTF-8 '" + path + "' -";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string text;
    char chunk[4096];
    for (size_t got; pipe != nullptr && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, got);
    if (pipe != nullptr) {
        EXPECT_EQ(::pclose(pipe), 0);
    }
    return text;
}

TEST(PdfPages, EveryScriptReadsBack) {
    struct Case {
        const char* script;
        const char* day;
        const char* date;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"Cyrillic", "понедельник", "марта 04, 2026", "Сегодня шёл снег. Ёжик в тумане."},
        {"Greek", "Δευτέρα", "Μαρτίου 04, 2026", "Σήμερα χιόνισε. Ένα ήσυχο βράδυ."},
        {"Chinese", "星期一", "2026年3月4日", "今天下雪了。晚上很安静。"},
        {"Japanese", "月曜日", "2026年3月4日", "きょうは雪でした。カタカナも。"},
        {"Korean", "월요일", "2026년 3월 4일", "오늘은 눈이 왔다."},
    };
    const testing_support::TempFolder folder;
    const std::string path = folder.file("scripts.pdf");
    {
        Output out(path);
        PdfPages pages(out, Paper::A4);
        int32_t number = 1;
        for (const Case& c : cases) pages.add({number++, c.day, c.date, c.text, 3});
        pages.finish();
        out.finish();
        EXPECT_EQ(pages.pages(), 1);
    }
    const std::string text = pdfText(path);
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_NE(text.find("Entry " + std::to_string(number++) + ": " + c.day + ", " + c.date),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

// Text that is no UTF-8 (a damaged record's bytes) is mended, not dropped with the rest of the entry.
TEST(PdfPages, InvalidUtf8IsMendedAndTheRestKept) {
    const testing_support::TempFolder folder;
    const std::string path = folder.file("mended.pdf");
    {
        Output out(path);
        PdfPages pages(out, Paper::Letter);
        pages.add({1, "Monday", "March 04, 2026", "before \xC3\x28 after \x01 end", 0});
        pages.finish();
        out.finish();
    }
    const std::string text = pdfText(path);
    EXPECT_NE(text.find("before \xEF\xBF\xBD( after \xEF\xBF\xBD end"), std::string::npos) << text;
}

}  // namespace
}  // namespace journal_export
