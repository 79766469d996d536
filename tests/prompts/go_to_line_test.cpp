// The N key: which entries move the view to which line, and which are refused.
#include <gtest/gtest.h>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::field_text;
using test::run_document;

TEST(GoToLine, ReadsTheNumberAsTheStatusBarCountsLines) {
    struct Case {
        const char* entry;  // typed into an emptied field, after a first jump to line 5
        int top_line;
    };
    // 30 lines: N = 31, the end-of-text entry is line 30.
    // clang-format off
    const Case cases[] = {
        {"12", 11},
        {"<Space> 12", 11},
        {"<Space> <Space> 12", 11},
        {"0012", 11},
        {"<Space> <Space> <Space> 7", 6},
        {"1 <Space> 2", 0},           // a space ends the number
        {"12 <Space> x", 11},         // and whatever follows it is ignored
        {"1", 0},
        {"0", 0},
        {"30", 29},                   // N - 1: the last line alone on row 1
        {"31", 30},                   // N: the end-of-text entry
        {"32", 4},                    // N + 1: refused
        {"9999", 4},
        {"<Space> <Space> <Space> <Space>", 4},
        {"x", 4},
        {"-1", 4},
        {"+1", 4},
        {"1x", 4},
        {"<Space> x", 4},
        {"", 4},
        {"12 <Esc>", 4},
    };
    // clang-format on
    const auto document = test::numbered_document(30);
    for (const auto& c : cases) {
        const auto result = run_document(*document, std::string("N 5 <Enter> N <Home> ") + c.entry + " <Enter>");
        EXPECT_EQ(result.image->get(field::top_line), c.top_line) << c.entry;
        EXPECT_EQ(result.image->get(field::column_offset), 0) << c.entry;
    }
}

TEST(GoToLine, KeepsTheSidewaysOffset) {
    const auto document = test::numbered_document(30);
    const auto result = run_document(*document, "<Right> <Right> N 12 <Enter>");
    EXPECT_EQ(result.image->get(field::top_line), 11);
    EXPECT_EQ(result.image->get(field::column_offset), 40);
}

TEST(GoToLine, TheFieldKeepsTheLastEntryUntilEsc) {
    const auto document = test::numbered_document(300);
    struct Case {
        const char* keys;
        int top_line;
        const char* field;
    };
    const Case cases[] = {
        {"N 123 <Enter> N 2 <Enter>", 222, "223"},  // one digit overtypes the first of three
        {"N 123 <Enter> N <Esc> N 7 <Enter>", 6, "7"},
    };
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.image->get(field::top_line), c.top_line) << c.keys;
        EXPECT_EQ(field_text(*result.image, field::line_number_field), c.field) << c.keys;
    }
}

}  // namespace
}  // namespace selfdoc
