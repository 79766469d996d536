// The key decoder: terminal byte sequences into PC scan codes and characters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "front/terminal/terminal_info.h"
#include "front/terminal/terminal_keys.h"

namespace selfdoc {
namespace {

std::vector<KeyPress> decode_all(KeyDecoder& decoder, std::string_view bytes) {
    decoder.feed(bytes);
    std::vector<KeyPress> keys;
    while (auto key = decoder.next()) keys.push_back(*key);
    return keys;
}

struct KeyCase {
    const char* bytes;
    uint8_t scan;
    uint8_t character;
};

class SingleKey : public ::testing::TestWithParam<KeyCase> {};

// A byte's part of a test name: a word for the punctuation and controls the keys use, CtrlS for the
// other control letters, else its hex value.
std::string byte_name(uint8_t b) {
    // clang-format off
    static const std::pair<uint8_t, const char*> words[] = {
        {';', "semicolon"}, {'~', "tilde"},  {'[', "bracket"},    {'!', "bang"},  {'/', "slash"}, {'?', "question"},
        {'\\', "backslash"}, {'"', "quote"}, {'=', "equals"},     {' ', "space"}, {'\r', "CR"},  {'\t', "Tab"},
        {0x7F, "DEL"},      {0x08, "BS"},    {0x1B, "Esc"},
    };
    // clang-format on
    for (const auto& [byte, word] : words)
        if (byte == b) return word;
    if (b >= 0x01 && b <= 0x1A) return "Ctrl" + std::string(1, static_cast<char>('A' + b - 1));
    char hex[4];
    std::snprintf(hex, sizeof hex, "x%02X", b);
    return hex;
}

// "CSI_1_semicolon_5A" for ESC [ 1 ; 5 A: CSI and SS3 for their introducers, runs of letters and
// digits as they are, every other byte by byte_name.
std::string key_test_name(const ::testing::TestParamInfo<KeyCase>& info) {
    std::string_view bytes = info.param.bytes;
    std::string name;
    if (bytes.starts_with("\x1b[") || bytes.starts_with("\x1bO")) {
        name = bytes[1] == '[' ? "CSI" : "SS3";
        bytes.remove_prefix(2);
    }
    bool in_word = false;
    for (const char c : bytes) {
        const bool word_char = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (!name.empty() && !(word_char && in_word)) name += '_';
        name += word_char ? std::string(1, c) : byte_name(static_cast<uint8_t>(c));
        in_word = word_char;
    }
    return name;
}

TEST_P(SingleKey, DecodesToThePcKey) {
    KeyDecoder decoder;
    const auto keys = decode_all(decoder, GetParam().bytes);
    ASSERT_EQ(keys.size(), 1u) << "for " << ::testing::PrintToString(std::string(GetParam().bytes));
    EXPECT_EQ(keys[0].scan, GetParam().scan);
    EXPECT_EQ(keys[0].character, GetParam().character);
    EXPECT_FALSE(decoder.pending());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SingleKey, ::testing::Values(
    KeyCase{"\x1b[A", 0x48, 0}, KeyCase{"\x1b[B", 0x50, 0}, KeyCase{"\x1b[D", 0x4B, 0}, KeyCase{"\x1b[C", 0x4D, 0},
    KeyCase{"\x1bOA", 0x48, 0}, KeyCase{"\x1bOD", 0x4B, 0},
    KeyCase{"\x1b[H", 0x47, 0}, KeyCase{"\x1b[F", 0x4F, 0}, KeyCase{"\x1b[1~", 0x47, 0}, KeyCase{"\x1b[4~", 0x4F, 0},
    KeyCase{"\x1b[5~", 0x49, 0}, KeyCase{"\x1b[6~", 0x51, 0}, KeyCase{"\x1b[2~", 0x52, 0}, KeyCase{"\x1b[3~", 0x53, 0},
    KeyCase{"\x1bOP", 0x3B, 0}, KeyCase{"\x1bOS", 0x3E, 0}, KeyCase{"\x1b[11~", 0x3B, 0},
    KeyCase{"\x1b[15~", 0x3F, 0}, KeyCase{"\x1b[21~", 0x44, 0}, KeyCase{"\x1b[[A", 0x3B, 0}, KeyCase{"\x1b[[E", 0x3F, 0},
    KeyCase{"\x1b[1;2P", 0x54, 0}, KeyCase{"\x1b[15;2~", 0x58, 0}, KeyCase{"\x1b[21;2~", 0x5D, 0},
    KeyCase{"\x1b[21;5~", 0x67, 0}, KeyCase{"\x1b[1;3Q", 0x69, 0},
    KeyCase{"\x1b[1;5A", 0x8D, 0}, KeyCase{"\x1b[1;5D", 0x73, 0}, KeyCase{"\x1b[1;3B", 0xA0, 0},
    KeyCase{"\x1b[1;2A", 0x48, 0}, KeyCase{"\x1b[6;5~", 0x76, 0}, KeyCase{"\x1b[Z", 0x0F, 0},
    KeyCase{"\r", 0x1C, 0x0D}, KeyCase{"\x7f", 0x0E, 0x08}, KeyCase{"\x08", 0x0E, 0x08}, KeyCase{"\t", 0x0F, 0x09},
    KeyCase{" ", 0x39, 0x20}, KeyCase{"a", 0x1E, 'a'}, KeyCase{"A", 0x1E, 'A'}, KeyCase{"s", 0x1F, 's'},
    KeyCase{"t", 0x14, 't'}, KeyCase{"u", 0x16, 'u'}, KeyCase{"z", 0x2C, 'z'}, KeyCase{"m", 0x32, 'm'},
    KeyCase{"1", 0x02, '1'}, KeyCase{"0", 0x0B, '0'}, KeyCase{"!", 0x02, '!'}, KeyCase{"~", 0x29, '~'},
    KeyCase{"/", 0x35, '/'}, KeyCase{"?", 0x35, '?'}, KeyCase{"\\", 0x2B, '\\'}, KeyCase{"\"", 0x28, '"'},
    KeyCase{"\x13", 0x1F, 0x13}, KeyCase{"\x01", 0x1E, 0x01}, KeyCase{"\x1a", 0x2C, 0x1A}, KeyCase{"\x03", 0x2E, 0x03},
    KeyCase{"\x1bs", 0x1F, 0}, KeyCase{"\x1bS", 0x1F, 0}, KeyCase{"\x1b" "1", 0x78, 0}, KeyCase{"\x1b=", 0x83, 0},
    KeyCase{"\xc3\xa9", 0, 0x82}, KeyCase{"\xe2\x96\x88", 0, 0xDB}),
    key_test_name);
// clang-format on

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    struct Case {
        const char* bytes;
        std::vector<uint8_t> characters;  // what is left as keys
    };
    // clang-format off
    const Case cases[] = {
        {"\x1b[99~x", {'x'}},           // an unknown number
        {"\x1b[?1;2cq", {'q'}},         // a private report, e.g. a device attribute answer
        {"\x1b[1;2;3Ax", {'x'}},        // too many parameters
        {"\x1b[ qy", {'y'}},            // intermediate bytes
        {"\x1bOxz", {'z'}},             // unknown SS3 final
        {"\x1b[[Zw", {'w'}},            // unknown console key
        {"\x80\xff" "b", {'b'}},        // bytes that begin no character
        {"\xc3(c", {'(', 'c'}},         // a broken UTF-8 sequence
        {"\xe2\x82\xac" "d", {'d'}},    // a character the PC cannot show (euro sign)
        {"\xe0\x83\xa9" "e", {'e'}},    // e acute in an overlong form: the strict decoder refuses it
        {"\xed\xa0\x80" "f", {'f'}},    // a surrogate
    };
    // clang-format on
    for (const auto& c : cases) {
        KeyDecoder decoder;
        std::vector<uint8_t> characters;
        for (const auto& key : decode_all(decoder, c.bytes)) characters.push_back(key.character);
        EXPECT_EQ(characters, c.characters) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// The terminal's own key strings, given in no order: of those the bytes received begin with, the
// longest is taken, and of two equal strings the first given.
TEST(KeyDecoder, TerminalKeyStringsTakeTheLongestThatAgrees) {
    KeyDecoder decoder({
        {"\x1b[1;5A", {0x8D, 0}},  // Ctrl+Up
        {"\x1bOB", {0x50, 0}},     // Down in keypad mode
        {"\x1b[1", {0x47, 0}},     // Home: a string that longer ones begin with
        {"\x1bOB", {0x48, 0}},     // the same string again: not taken
        {"\x1b[Z", {0x0F, 0}},     // Shift+Tab
        {"\x1b[1;5", {0x4F, 0}},   // End: a start of Ctrl+Up
    });
    struct Case {
        const char* bytes;
        std::vector<KeyPress> keys;
    };
    const Case cases[] = {
        {"\x1bOB", {{0x50, 0}}},
        {"\x1b[1;5A", {{0x8D, 0}}},
        {"\x1b[1;5x", {{0x4F, 0}, {0x2D, 'x'}}},
        {"\x1b[1x", {{0x47, 0}, {0x2D, 'x'}}},
        {"\x1b[Z\x1bOB", {{0x0F, 0}, {0x50, 0}}},
        {"\x1b[B", {{0x50, 0}}},  // not among them: read as a control sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_all(decoder, c.bytes), c.keys) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
    KeyDecoder decoder;
    EXPECT_TRUE(decode_all(decoder, "\x1b").empty());
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.expire(), (KeyPress{0x01, 0x1B}));
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    EXPECT_TRUE(decode_all(decoder, "\x1b[").empty());
    EXPECT_TRUE(decode_all(decoder, "2").empty());
    EXPECT_EQ(decode_all(decoder, "1~"), (std::vector<KeyPress>{{0x44, 0}}));
}

TEST(KeyDecoder, UnfinishedSequenceThatTimesOutIsDroppedNotTyped) {
    KeyDecoder decoder;
    EXPECT_TRUE(decode_all(decoder, "\x1b[1;").empty());
    EXPECT_EQ(decoder.expire(), std::nullopt);
    EXPECT_EQ(decode_all(decoder, "n"), (std::vector<KeyPress>{{0x31, 'n'}}));
}

// A sequence longer than the decoder keeps is dropped whole whether it comes in one read or byte by byte.
TEST(KeyDecoder, OverlongSequenceIsDroppedWholeHoweverItArrives) {
    struct Case {
        std::string bytes;
        std::vector<uint8_t> characters;  // what is left as keys
    };
    // clang-format off
    const Case cases[] = {
        {"\x1b[" + std::string(41, '9') + "~x", {'x'}},
        {"\x1b[" + std::string(38, '0') + "1~", {}},                  // small enough a number, too long
        {"\x1b[" + std::string(32, '0') + "\"942~", {'9', '4', '2', '~'}},  // a parameter after an intermediate
        {"\x1b[" + std::string(40, '1') + "\x01", {0x01}},             // a control byte ends it
    };
    // clang-format on
    for (const auto& c : cases)
        for (const size_t piece : {c.bytes.size(), size_t{1}, size_t{7}}) {
            KeyDecoder decoder;
            std::vector<uint8_t> characters;
            for (size_t at = 0; at < c.bytes.size(); at += piece)
                for (const auto& key : decode_all(decoder, std::string_view(c.bytes).substr(at, piece)))
                    characters.push_back(key.character);
            EXPECT_EQ(characters, c.characters) << c.bytes.size() << " bytes in pieces of " << piece;
        }
}

TEST(KeyDecoder, EscapeBeforeAnotherEscapeIsTheEscKey) {
    KeyDecoder decoder;
    EXPECT_EQ(decode_all(decoder, "\x1b\x1b[A"), (std::vector<KeyPress>{{0x01, 0x1B}, {0x48, 0}}));
}

TEST(KeyDecoder, RunOfKeysInOneRead) {
    KeyDecoder decoder;
    EXPECT_EQ(decode_all(decoder, "\x1b[6~\x1b[B\x1bOPq"),
              (std::vector<KeyPress>{{0x51, 0}, {0x50, 0}, {0x3B, 0}, {0x10, 'q'}}));
}

TEST(KeyDecoder, TerminalKeyStringsComeFirstAndTheirPrefixesWait) {
    // A terminal whose F1 is "Esc O w" and whose Home is "Esc [ 7 $" (not xterm forms).
    KeyDecoder decoder({{"\x1bOw", {0x3B, 0}}, {"\x1b[7$", {0x47, 0}}});
    EXPECT_EQ(decode_all(decoder, "\x1bOw"), (std::vector<KeyPress>{{0x3B, 0}}));
    EXPECT_TRUE(decode_all(decoder, "\x1b[7").empty());
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decode_all(decoder, "$"), (std::vector<KeyPress>{{0x47, 0}}));
}

TEST(TerminfoKeys, XtermKeyStringsDecodeToTheirKeys) {
    setenv("TERM", "xterm-256color", 1);
    ASSERT_TRUE(load_terminfo(STDERR_FILENO));
    const auto sequences = terminfo_key_sequences();
    const auto has = [&](std::string_view bytes, KeyPress key) {
        for (const auto& s : sequences)
            if (s.sequence == bytes) return s.key == key;
        return false;
    };
    EXPECT_TRUE(has("\x1bOP", {0x3B, 0}));    // kf1
    EXPECT_TRUE(has("\x1b[21~", {0x44, 0}));  // kf10
    EXPECT_TRUE(has("\x1b[5~", {0x49, 0}));   // kpp
    EXPECT_TRUE(has("\x1bOA", {0x48, 0}));    // kcuu1, the keypad-transmit form
    for (const auto& s : sequences) EXPECT_EQ(s.sequence[0], '\x1b');
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

TEST(KeyDecoder, AWheelNotchIsThreeArrowsAndOtherMouseReportsAreDropped) {
    struct Case {
        const char* bytes;
        std::vector<uint8_t> scans;  // the keys, all without a character
    };
    // clang-format off
    const Case cases[] = {
        {"\x1b[<64;10;5M", {0x48, 0x48, 0x48}},       // wheel up
        {"\x1b[<65;1;1M", {0x50, 0x50, 0x50}},        // wheel down
        {"\x1b[<69;80;25M", {0x50, 0x50, 0x50}},      // with Shift held
        {"\x1b[<0;10;5M\x1b[<0;10;5m", {}},           // a click and its release
        {"\x1b[<65;10;5m", {}},                       // no wheel release exists
        {"\x1b[<32;10;5M", {}},                       // a drag
        {"\x1b[<64;10;5M" "a", {0x48, 0x48, 0x48, 0x1E}},  // the key after a notch comes after its arrows
        {"\x1b[<64:2;1;1M", {}},                      // a button not a number: dropped whole
    };
    // clang-format on
    for (const auto& c : cases) {
        KeyDecoder decoder;
        std::vector<uint8_t> scans;
        for (const KeyPress& key : decode_all(decoder, c.bytes)) scans.push_back(key.scan);
        EXPECT_EQ(scans, c.scans) << ::testing::PrintToString(std::string(c.bytes));
        EXPECT_FALSE(decoder.pending());
    }
}

}  // namespace
}  // namespace selfdoc
