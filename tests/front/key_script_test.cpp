// The key script: every key name, typed characters, raw keys, waits and due times, and its errors.
#include <gtest/gtest.h>

#include <span>

#include "front/key_script.h"

namespace selfdoc {
namespace {

// Feeds script strings to parse_key_script and compares the parsed keys, due times and end tick,
// or the error text, with tables of expected values. A script that parses yields a list of keys,
// where an entry pairs a scan code and character with the tick it is due. Names and single
// characters share one helper, which wants exactly one key per item. The later tests cover
// splitting into items, adding up waits, and refusing bad items, bad UTF-8 and overlong waits.
struct NameCase {
    std::string item;
    KeyPress key;
};

// Each case's item is one key, the key the case names.
void expect_one_key_each(std::span<const NameCase> cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.item);
        const KeyScriptParse parsed = parse_key_script(c.item);
        // A failed ASSERT returns from this helper only, so the rest of the table is skipped. It
        // must come before the script is dereferenced, just as the size check must come before
        // keys[0].
        ASSERT_TRUE(parsed.script) << parsed.error;
        ASSERT_EQ(parsed.script->keys.size(), 1u);
        EXPECT_EQ(parsed.script->keys[0].key, c.key);
    }
}

// Keys without a character, such as function and arrow keys, carry 0 there. Ctrl keeps the
// letter's scan code and reduces the character to its low five bits, so S (0x53) gives 0x13; Alt
// keeps the scan code with character 0. Names match in either case, and <key> takes two
// hexadecimal bytes.
TEST(KeyScript, EveryNameGivesTheUsKeyboardsScanCodeAndCharacter) {
    // clang-format off
    const NameCase cases[] = {
        {"<F1>", {0x3B, 0}},         {"<F2>", {0x3C, 0}},        {"<F9>", {0x43, 0}},
        {"<F10>", {0x44, 0}},        {"<Shift-F1>", {0x54, 0}},  {"<Shift-F10>", {0x5D, 0}},
        {"<Up>", {0x48, 0}},         {"<Down>", {0x50, 0}},      {"<Left>", {0x4B, 0}},
        {"<Right>", {0x4D, 0}},      {"<PgUp>", {0x49, 0}},      {"<PgDn>", {0x51, 0}},
        {"<Home>", {0x47, 0}},       {"<End>", {0x4F, 0}},       {"<Ins>", {0x52, 0}},
        {"<Del>", {0x53, 0}},        {"<Esc>", {0x01, 0x1B}},    {"<Enter>", {0x1C, 0x0D}},
        {"<Bksp>", {0x0E, 0x08}},    {"<Tab>", {0x0F, 0x09}},    {"<Space>", {0x39, 0x20}},
        {"<Ctrl-S>", {0x1F, 0x13}},  {"<Ctrl-a>", {0x1E, 0x01}}, {"<Alt-S>", {0x1F, 0}},
        {"<Alt-u>", {0x16, 0}},      {"<key 3b 00>", {0x3B, 0}}, {"<key FF 7>", {0xFF, 0x07}},
        {"<enter>", {0x1C, 0x0D}},   {"<ESC>", {0x01, 0x1B}},
    };
    // clang-format on
    expect_one_key_each(cases);
}

// Shifted and unshifted characters share a scan code and differ only in the character. A lone < is
// typed as itself rather than opening a name.
TEST(KeyScript, TypedCharactersCarryTheirKeysScanCode) {
    // clang-format off
    const NameCase cases[] = {
        {"a", {0x1E, 'a'}},  {"A", {0x1E, 'A'}},  {"s", {0x1F, 's'}},  {"S", {0x1F, 'S'}},
        {"z", {0x2C, 'z'}},  {"m", {0x32, 'm'}},  {"q", {0x10, 'q'}},  {"P", {0x19, 'P'}},
        {"1", {0x02, '1'}},  {"0", {0x0B, '0'}},  {"!", {0x02, '!'}},  {")", {0x0B, ')'}},
        {"-", {0x0C, '-'}},  {"_", {0x0C, '_'}},  {"=", {0x0D, '='}},  {"+", {0x0D, '+'}},
        {"[", {0x1A, '['}},  {"}", {0x1B, '}'}},  {";", {0x27, ';'}},  {":", {0x27, ':'}},
        {"'", {0x28, '\''}}, {"\"", {0x28, '"'}}, {"`", {0x29, '`'}},  {"~", {0x29, '~'}},
        {"\\", {0x2B, '\\'}}, {"|", {0x2B, '|'}}, {",", {0x33, ','}},  {"<", {0x33, '<'}},
        {".", {0x34, '.'}},  {">", {0x34, '>'}},  {"/", {0x35, '/'}},  {"?", {0x35, '?'}},
        {"\xC3\xA9", {0x00, 0x82}},  // é, typed with Alt and the keypad
    };
    // clang-format on
    expect_one_key_each(cases);
}

TEST(KeyScript, ItemsAreSeparatedByWhiteSpaceAndWordsTypeEachCharacter) {
    const KeyScriptParse parsed = parse_key_script("  T\tab<Enter>\n<<Esc> <> ");
    ASSERT_TRUE(parsed.script) << parsed.error;
    std::vector<KeyPress> keys;
    for (const ScriptKey& k : parsed.script->keys) keys.push_back(k.key);
    // A name needs no space before it, so ab<Enter> gives three keys. In <<Esc> the first < is
    // typed and the rest is the name, while <> types both of its characters.
    const std::vector<KeyPress> expected{{0x14, 'T'}, {0x1E, 'a'},  {0x30, 'b'}, {0x1C, 0x0D},
                                         {0x33, '<'}, {0x01, 0x1B}, {0x33, '<'}, {0x34, '>'}};
    EXPECT_EQ(keys, expected);
}

struct TimingCase {
    std::string script;
    // One due tick per key, in script order; waits add no entry.
    std::vector<uint32_t> due;
    uint32_t end;
};

TEST(KeyScript, WaitsHoldTheFollowingKeysBack) {
    // Waits accumulate: in the fifth case b is due at 5 and c at 5 + 2 + 4 = 11. A trailing wait
    // delays no key but still moves the end, and 4294967295 itself is accepted.
    const TimingCase cases[] = {
        {"", {}, 0},
        {"<wait 7>", {}, 7},
        {"a b", {0, 0}, 0},
        {"<wait 3> a", {3}, 3},
        {"a <wait 5> b <wait 2> <wait 4> c", {0, 5, 11}, 11},
        {"a <wait 10>", {0}, 10},
        {"<wait 4294967295> a", {4294967295u}, 4294967295u},
    };
    for (const TimingCase& c : cases) {
        const KeyScriptParse parsed = parse_key_script(c.script);
        ASSERT_TRUE(parsed.script) << c.script << ": " << parsed.error;
        std::vector<uint32_t> due;
        for (const ScriptKey& k : parsed.script->keys) due.push_back(k.due);
        EXPECT_EQ(due, c.due) << c.script;
        EXPECT_EQ(parsed.script->end, c.end) << c.script;
    }
}

struct ErrorCase {
    std::string script;
    std::string named;  // the error names this item
};

TEST(KeyScript, FaultsAreReportedNamingTheItem) {
    // Function keys stop at F10, and Ctrl and Alt take a single letter. In the case with two waits
    // the first is legal, so the error must name <wait 1>, which takes the total past the last
    // tick.
    const ErrorCase cases[] = {
        {"a <Foo> b", "<Foo>"},
        {"<F11>", "<F11>"},
        {"<F0>", "<F0>"},
        {"<Shift-F11>", "<Shift-F11>"},
        {"<Ctrl-1>", "<Ctrl-1>"},
        {"<Alt-SS>", "<Alt-SS>"},
        {"<key 1c>", "<key 1c>"},
        {"<key 1c0 0d>", "<key 1c0 0d>"},
        {"<key zz 0d>", "<key zz 0d>"},
        {"<wait>", "<wait>"},
        {"<wait -1>", "<wait -1>"},
        {"<wait 5x>", "<wait 5x>"},
        {"<wait 4294967295> a <wait 1>", "<wait 1>"},
        {"<Enter", "<Enter"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign: no key types it
        {"\x01", "\x01"},
    };
    for (const ErrorCase& c : cases) {
        const KeyScriptParse parsed = parse_key_script(c.script);
        EXPECT_FALSE(parsed.script) << c.script;
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << c.script << " gave: " << parsed.error;
    }
    // The valid characters before the bad byte are not returned as a partial script.
    EXPECT_FALSE(parse_key_script("ab\xFF").script);  // not UTF-8
}

// A lenient decoder would turn the overlong forms into ordinary characters: C0 B1 carries the bits
// of 0x31, and E0 83 A9 those of 0xE9, which is accepted in its two-byte form.
TEST(KeyScript, OnlyStrictUtf8IsTyped) {
    const std::string refused[] = {
        "N\xC0\xB1",         // "1" in an overlong two-byte form
        "\xE0\x83\xA9",      // e acute in an overlong three-byte form
        "\xF0\x80\x81\x81",  // "A" in an overlong four-byte form
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xC3",              // cut short
    };
    for (const std::string& script : refused) {
        const KeyScriptParse parsed = parse_key_script(script);
        // PrintToString escapes the bytes, which keeps a failure message readable.
        EXPECT_FALSE(parsed.script) << testing::PrintToString(script);
        EXPECT_NE(parsed.error.find("not valid UTF-8"), std::string::npos) << parsed.error;
    }
}

// Sums of waits that would wrap a 64-bit count (both found by fuzzing) are refused, not wrapped.
TEST(KeyScript, WaitsThatPassTheLastTickAreRefused) {
    // In 64 bits, 5 + 18446744073709551615 would wrap to 4, and 1 plus the same number to 0, both
    // looking like small legal waits. The last script's sum, 8589934590, fits in 64 bits but would
    // wrap in a 32-bit due time.
    const std::string scripts[] = {
        "<wait 5> <Down> <wait 18446744073709551615> <Esc>",
        "<wait 1> <wait 18446744073709551615> a",
        "a <wait 4294967295> <wait 4294967295>",
    };
    for (const std::string& script : scripts) {
        const KeyScriptParse parsed = parse_key_script(script);
        EXPECT_FALSE(parsed.script) << script;
        EXPECT_NE(parsed.error.find("past 4294967295 ticks"), std::string::npos) << script << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace selfdoc
