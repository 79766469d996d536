// Key dispatch scenarios: keys that select nothing, restricted keys, and which keys clear hidden text.
#include <gtest/gtest.h>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using test::padded;
using test::row_text;
using test::run_document;

TEST(KeyDispatch, KeysWithoutASlotAreDroppedInSilence) {
    auto document = test::numbered_document(60);
    document->set(field::hide_text, uint8_t{0xFF});
    const auto result = run_document(*document, "x <Tab> <Enter> <Space> <Bksp> 5 <Shift-F1> <key 5E 00> <Alt-X>");
    EXPECT_EQ(result.end, "blocked");
    ASSERT_EQ(result.frames.size(), 10u);  // one blocking read per key, and the last
    for (const auto& frame : result.frames) EXPECT_EQ(frame, result.frames[0]);
    EXPECT_EQ(result.image->get(field::hide_text), 0xFF);
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_EQ(row_text(result, 1), padded(""));  // hidden from the start
}

TEST(KeyDispatch, SlotsAreChosenByScanCodeAlone) {
    struct Case {
        const char* keys;
        int16_t top_line;
    };
    // clang-format off
    const Case cases[] = {
        {"<PgDn>", 23},
        {"<key 51 33>", 23},  // keypad 3 with Num Lock: the PgDn scan code
        {"<key 51 00> <key 50 00>", 24},
        {"<key 20 00>", 0},   // D: no slot
    };
    // clang-format on
    const auto document = test::numbered_document(100);
    for (const auto& c : cases) {
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.image->get(field::top_line), c.top_line) << c.keys;
    }
}

TEST(KeyDispatch, HideTextIsClearedByEverySlotButUp) {
    struct Case {
        const char* keys;
        uint8_t hide_text;
    };
    // clang-format off
    const Case cases[] = {
        {"<Up>", 0xFF},
        {"<Down> <Up>", 0},
        {"<Left>", 0},
        {"S", 0xFF},       // the output-mode key selects no slot
        {"<F3>", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto document = test::numbered_document(60);
        document->set(field::hide_text, uint8_t{0xFF});
        const auto result = run_document(*document, c.keys);
        EXPECT_EQ(result.image->get(field::hide_text), c.hide_text) << c.keys;
    }
}

TEST(RestrictedKeys, OnlyFunctionKeysAndEscAct) {
    auto document = test::numbered_document(60);
    document->set(field::restricted_keys, uint8_t{1});
    document->set(field::hide_text, uint8_t{0xFF});
    const auto held = run_document(*document, "<PgDn> <Down> <End> S");
    EXPECT_EQ(held.end, "blocked");
    EXPECT_EQ(held.image->get(field::top_line), 0);
    EXPECT_EQ(held.image->get(field::hide_text), 0);     // PgDn cleared it though it did nothing
    EXPECT_EQ(held.image->get(field::direct_video), 1);  // S still switches the output mode
    ASSERT_EQ(held.frames.size(), 5u);
    for (const auto& frame : held.frames) EXPECT_EQ(frame, held.frames[0]);
    EXPECT_EQ(row_text(held, 1), padded(""));  // nothing redrew the hidden page

    const auto quit = run_document(*document, "<PgDn> <Esc>");
    EXPECT_EQ(quit.end, "exit");
    EXPECT_EQ(quit.image->get(field::top_line), 0);
}

}  // namespace
}  // namespace selfdoc
