// The line editor through the N and F prompts: what the keys leave in the field and show on row 24.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::attributes;
using test::cells;
using test::field_text;
using test::run_document;

constexpr char blank = '\x71';     // blank cells and characters as typed
constexpr char contents = '\x70';  // contents when the field is drawn whole

TEST(LineEditor, KeysLeaveTheFieldHoldingTheEntry) {
    struct Case {
        const char* keys;
        std::string expected;
        int insert_mode;
    };
    // clang-format off
    const Case cases[] = {
        {"N XYZ <Enter> N AB <Enter>", "ABZ", 0},             // overtyping keeps the old tail
        {"N ABCD <Enter> N <Ins> X <Enter>", "XABC", 1},      // inserting into a full field drops the last
        {"N <Ins> AB <Left> X <Enter>", "AXB", 1},
        {"N <Ins> <Ins> AB <Enter> N X <Enter>", "XB", 0},
        {"N 1 <Right> <Right> 2 <Enter>", "1  2", 0},         // Right past the end appends spaces
        {"N 1 <Right> <Right> <Left> <Left> <Enter>", "1", 0},  // and Left takes them back
        {"N 1 <Space> <Left> <Enter>", "1", 0},
        {"N 12 <Right> <Left> <Left> <Left> <Enter>", "12", 0},
        {"N 1234 <Right> 5 <Enter>", "1234", 0},              // Right and typing stop at M
        {"N 1234 <Enter> N <Del> <Enter>", "234", 0},
        {"N 12 <Del> <Enter>", "12", 0},
        {"N 1234 <Bksp> <Enter>", "123", 0},
        {"N 1234 <Left> <Left> <Bksp> <Enter>", "134", 0},
        {"N 12 <Enter> N <Bksp> <Enter>", "12", 0},
        {"N 12 <Enter> N <Esc>", "", 0},
        {"N 12 <Enter> N <Enter>", "12", 0},
        {"N 1234 <Enter> N <Right> <Right> <Home> 7 <Enter>", "7", 0},  // Home starts a new entry
        {"N 1234 <Enter> N <Right> <End> 7 <Enter>", "7", 0},
        {"N 12 <Ctrl-H> <Enter>", "1", 0},                    // Ctrl+H is Backspace
        {"N 12 <key 4B 34> 9 <Enter>", "19", 0},              // keypad 4 with Num Lock is Left
        {"N <key 2B 1C> <key 00 82> <Up> <F1> 5 <Enter>", "\x1C" "5", 0},
    };
    // clang-format on
    const auto document = test::numbered_document(40);
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(field_text(*result.image, field::line_number_field), c.expected) << c.keys;
        EXPECT_EQ(result.image->get(field::insert_mode), c.insert_mode) << c.keys;
        EXPECT_EQ(result.image->buffer(field::line_number_field)[4], 0) << c.keys;
    }
}

TEST(LineEditor, InsertModeCarriesOverToAnotherPrompt) {
    const auto document = test::make_document("zxy\n");
    const auto result = run_document(*document, "N <Ins> <Esc> F xy <Enter> F z <Enter>");
    EXPECT_EQ(field_text(*result.image, field::search_pattern), "ZXY");
}

TEST(LineEditor, EnterAtOnceAcceptsTheShownEntry) {
    const auto document = test::numbered_document(40);
    const auto result = run_document(*document, "N 12 <Enter> <PgDn> N <Enter>");
    EXPECT_EQ(result.image->get(field::top_line), 11);
}

TEST(LineEditor, RowShowsTheFieldInItsAttributes) {
    struct Case {
        const char* keys;   // ends inside the editor
        std::string shown;  // columns 19 to 22
        std::string attrs;
        int cursor_column;
    };
    const std::string b(1, blank), c(1, contents);
    const Case cases[] = {
        {"N 12 <Enter> N", "12  ", c + c + b + b, 19},
        {"N 12 <Enter> N 3", "32  ", b + c + b + b, 20},
        {"N 12 <Enter> N 3 <Del>", "3   ", c + b + b + b, 20},
        {"N 12 <Enter> N <Ins> 3", "312 ", b + c + c + b, 20},
        {"N 12 <Enter> N <Right> <Home>", "    ", b + b + b + b, 19},
        {"N 1234 <Right> <Right> <End>", "    ", b + b + b + b, 19},
        {"N 12 <Enter> N <Right> <Right> <Right>", "12  ", c + c + b + b, 22},
        {"S N 1", "1   ", b + b + b + b, 20},  // direct output changes nothing: the field uses the BIOS
    };
    const auto document = test::numbered_document(40);
    for (const auto& k : cases) {
        const auto result = run_document(*document, k.keys);
        EXPECT_EQ(result.end, "blocked") << k.keys;
        EXPECT_EQ(cells(result, 24, 0, 19), "Enter line number: ") << k.keys;
        EXPECT_EQ(cells(result, 24, 19, 4), k.shown) << k.keys;
        EXPECT_EQ(attributes(result, 24, 19, 4), k.attrs) << k.keys;
        EXPECT_EQ(result.cursor, (CursorPosition{24, static_cast<uint8_t>(k.cursor_column)})) << k.keys;
    }
}

TEST(LineEditor, SearchPromptFillsTheStatusRowUpToItsLastCell) {
    const auto document = test::numbered_document(40);
    const auto before = run_document(*document, "");
    const auto result = run_document(*document, "F");
    EXPECT_EQ(cells(result, 24, 0, 79), "Enter string:" + std::string(66, ' '));
    EXPECT_EQ(attributes(result, 24, 0, 15), std::string(15, contents));  // the status bar's colours
    EXPECT_EQ(attributes(result, 24, 15, 63), std::string(63, blank));
    EXPECT_EQ(attributes(result, 24, 78, 1), std::string(1, contents));
    EXPECT_EQ(result.character_at(24, 79), before.character_at(24, 79));
    EXPECT_EQ(result.cursor, (CursorPosition{24, 15}));
}

TEST(LineEditor, AStoredCarriageReturnEndsTheShownContents) {
    auto document = test::make_document("text\n");
    const std::string stored = "AB\rCD";
    std::copy(stored.begin(), stored.end(), document->buffer(field::search_pattern).begin());
    const auto result = run_document(*document, "F");
    EXPECT_EQ(cells(result, 24, 15, 6), "AB    ");
    EXPECT_EQ(attributes(result, 24, 15, 3), (std::string{contents, contents, blank}));
}

// A maximum-length byte larger than the buffer behind it: the edit stays inside the buffer.
TEST(LineEditor, NeverWritesPastTheFieldsBuffer) {
    auto document = test::numbered_document(40);
    document->set_byte(field::line_number_field.address, 200);
    const auto result = run_document(*document, "N 123456789 <Enter>");
    EXPECT_EQ(field_text(*result.image, field::line_number_field), "1234");
    const auto prompt = result.image->bytes(field::search_prompt);
    EXPECT_TRUE(std::equal(prompt.begin(), prompt.end(), document->bytes(field::search_prompt).begin()));
    EXPECT_EQ(result.image->get(field::top_line), 0);  // 1234 is past the end: refused
}

}  // namespace
}  // namespace selfdoc
