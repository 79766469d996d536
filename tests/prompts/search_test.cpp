// F, C and the marker keys: where the view goes, and what the stored pattern holds afterwards.
#include <gtest/gtest.h>

#include <string>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::field_text;
using test::run_document;

struct ViewCase {
    const char* keys;
    int top_line;
    int column_offset;
};

void expect_views(const DocumentImage& document, std::initializer_list<ViewCase> cases) {
    for (const auto& c : cases) {
        const auto result = run_document(document, c.keys);
        EXPECT_EQ(result.image->get(field::top_line), c.top_line) << c.keys;
        EXPECT_EQ(result.image->get(field::column_offset), c.column_offset) << c.keys;
    }
}

// Lines 0 to 6.
constexpr const char* rays = "alpha\nbeta\nGamma ray\ndelta\nx-ray\nhello wor\nld\n";

TEST(Search, FindsTheLineThatHoldsTheText) {
    const auto document = test::make_document(rays);
    // clang-format off
    expect_views(*document, {
        {"F gamma <Enter>", 2, 0},
        {"F GAMMA <Enter>", 2, 0},
        {"F gAmMa <Enter>", 2, 0},
        {"F a <Space> ray <Enter>", 2, 0},
        {"F ray <Enter> F <Enter>", 2, 0},    // the same place again: the view stays
        {"F ray <Enter> C", 4, 0},            // C moves on
        {"F ray <Enter> C C", 2, 0},          // and wraps around
        {"N 4 <Enter> F alpha <Enter>", 0, 0},  // wrap-around to line 0
        {"<Right> F delta <Enter>", 3, 0},    // a find puts the view back at the left edge
        {"N 2 <Enter> <Right> F beta <Enter>", 1, 0},  // the only place, at the top line's first byte
        {"F world <Enter>", 0, 0},            // never across a line end
        {"F zzz <Enter>", 0, 0},
        {"N 3 <Enter> F zzz <Enter>", 2, 0},
        {"<Right> F zzz <Enter>", 0, 20},     // not found: the view stays as it was
        {"F <Enter>", 0, 0},
        {"F delta <Esc>", 0, 0},
    });
    // clang-format on
}

TEST(Search, LeavesThePatternInCapitalsWithItsLength) {
    const auto document = test::make_document(rays);
    struct Case {
        const char* keys;
        std::string pattern;
        int length;
    };
    const Case cases[] = {
        {"F gAmMa <Enter>", "GAMMA", 5},
        {"F x-ray <Enter>", "X-RAY", 5},
        {"F nowhere <Enter>", "NOWHERE", 7},
        {"F ray <Enter> F <Esc>", "", 3},
        {"F <Enter>", "", 0},
    };
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(field_text(*result.image, field::search_pattern), c.pattern) << c.keys;
        EXPECT_EQ(result.image->get(field::search_pattern_length), c.length) << c.keys;
    }
}

TEST(Search, AFullEntryOfSixtyThreeCharactersSearchesNothing) {
    const auto document = test::make_document(std::string(rays) + std::string(70, 'a') + "\n");
    const std::string entry = "F ray <Enter> N 1 <Enter> F <Home> " + std::string(64, 'a') + " <Enter>";
    const auto result = run_document(*document, entry);
    EXPECT_EQ(field_text(*result.image, field::search_pattern), std::string(63, 'a'));  // not in capitals
    EXPECT_EQ(result.image->get(field::search_pattern_length), 3);
    EXPECT_EQ(result.image->get(field::top_line), 0);
    // C then tests "aaa" in small letters, which no folded text byte equals.
    const auto then_c = run_document(*document, entry + " C");
    EXPECT_EQ(then_c.image->get(field::top_line), 0);
}

TEST(Search, ContinueFindsNothingWithoutAStoredPattern) {
    const auto document = test::make_document(rays);
    // clang-format off
    expect_views(*document, {
        {"C", 0, 0},
        {"N 3 <Enter> C", 2, 0},
        {"F ray <Enter> N 1 <Enter> F <Esc> C", 0, 0},  // Esc at the prompt emptied the pattern
    });
    // clang-format on
}

TEST(Search, APlaceNearTheEndBecomesTheTopLine) {
    const auto document = test::numbered_document(40);
    // clang-format off
    expect_views(*document, {
        {"F line <Space> 38 <Enter>", 38, 0},
        {"N 41 <Enter> F line <Space> 3 <Enter>", 3, 0},  // from the end-of-text entry, through the wrap
        {"N 41 <Enter> C", 40, 0},
        {"F line <Space> 3 <Enter> N 41 <Enter> C", 3, 0},
    });
    // clang-format on
}

// The view starts on an empty line or past a short line's end: the line below is not taken for it.
TEST(Search, AStartPastTheTopLinesEndFindsTheNextLineItself) {
    expect_views(*test::make_document("\nhello\n"), {{"F hello <Enter>", 1, 0}});
    expect_views(*test::make_document("short\nhello\n"), {{"<Right> F hello <Enter>", 1, 0}});
}

TEST(MarkerJump, GoesToTheMarkerWithItsColumn) {
    const auto document = test::make_document("top\nabc~#1def\nmore\n~#2\n~#1 again\n~#0 ten\nx~~#3\ny~#~#4\n");
    // clang-format off
    expect_views(*document, {
        {"<F1>", 1, 3},
        {"<F1> <F1>", 4, 0},
        {"<F1> <F1> <F1>", 1, 3},  // wraps around to the first
        {"<F2>", 3, 0},
        {"<F2> <F2>", 3, 0},       // the only one: the view stays on it
        {"<F10>", 5, 0},
        {"<F3>", 0, 0},            // an escaped tilde holds no marker
        {"<Right> <F3>", 0, 20},
        {"<F4>", 7, 3},            // the second tilde of "~#~#4" begins the marker
        {"<F5>", 0, 0},
        {"N 9 <Enter> <F2>", 3, 0},  // from the end-of-text entry
    });
    // clang-format on
}

TEST(MarkerJump, AMarkerOnlyInLineZeroIsFoundFromAnywhere) {
    std::string text = "x~#5\n";
    for (int i = 1; i < 40; ++i) text += "Line " + std::to_string(i) + "\n";
    expect_views(*test::make_document(text), {{"N 30 <Enter> <F5>", 0, 1}, {"<F5>", 0, 1}, {"<PgDn> <F5>", 0, 1}});
}

TEST(MarkerJump, AStartPastTheTopLinesEndFindsTheNextLineItself) {
    expect_views(*test::make_document("\n~#1 here\n"), {{"<F1>", 1, 0}});
    expect_views(*test::make_document("short\n~#1x\n"), {{"<Right> <F1>", 1, 0}});
}

}  // namespace
}  // namespace selfdoc
