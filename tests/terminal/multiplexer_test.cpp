// The real selfdoc inside tmux and GNU screen: after every key, the multiplexer's own record of the screen and
// what it draws on the terminal around it equal the player's screen, under each TERM, at 80x24 and 80x25.
#include <gtest/gtest.h>

#include <optional>

#include "front/headless/player.h"
#include "front/terminal/terminal_output.h"
#include "host/document_file.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "multiplexer.h"
#include "process_end.h"
#include "support/document.h"
#include "support/scratch_dir.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

using test::Multiplexer;
using test::TerminalCell;

constexpr const char* licence_path = "/usr/share/common-licenses/GPL-3";

// The terminal types the tier runs under, and the colours their descriptions give.
struct TerminalType {
    const char* name;
    int colours;  // 16 or more: bright colours by number; 8: bright foregrounds bold; 0: monochrome looks
};
constexpr TerminalType terminal_types[] = {{"xterm-256color", 256},
                                           {"screen-256color", 256},
                                           {"tmux-256color", 256},
                                           {"linux", 8},
                                           {"vt100", 0}};

// The monochrome adapter's look of an attribute: black on grey reverse, blue on black underlined, black on
// black blank; bit 3 bright, bit 7 blink.
TerminalCell monochrome_look(uint8_t attribute) {
    TerminalCell look;
    const int foreground = attribute & 7, background = attribute >> 4 & 7;
    look.reverse = background == 7 && foreground == 0;
    look.underline = background == 0 && foreground == 1;
    look.bold = (attribute & 8) != 0 && !(background == 0 && foreground == 0);
    look.blink = (attribute & 0x80) != 0;
    return look;
}

// How a PC cell shows on a terminal with `colours`.
TerminalCell expected_look(uint8_t character, uint8_t attribute, int colours) {
    TerminalCell look = colours == 0 ? monochrome_look(attribute) : test::expected_colour_cell(character, attribute);
    look.glyph = cp437_glyph(character);
    if (colours == 0 && (attribute & 0x77) == 0) look.glyph = U' ';
    if (colours > 0 && colours < 16) {
        look.bold = (attribute & 8) != 0;
        look.foreground &= 7;
    }
    return look;
}

bool blank(char32_t glyph) { return glyph == U' '; }

// What differs between a cell shown and the cell expected: the glyph, and with `looks` the background and
// the looks that show on a blank; on other glyphs the foreground, bold and blink too.
std::string cell_difference(const TerminalCell& got, const TerminalCell& want, bool looks) {
    const auto describe = [](const TerminalCell& c) {
        return "U+" + std::to_string(uint32_t(c.glyph)) + " fg " + std::to_string(c.foreground) + " bg " +
               std::to_string(c.background) + (c.bold ? " bold" : "") + (c.blink ? " blink" : "") +
               (c.underline ? " underline" : "") + (c.reverse ? " reverse" : "");
    };
    bool same = got.glyph == want.glyph;
    if (looks) {
        same = same && got.background == want.background && got.reverse == want.reverse &&
               got.underline == want.underline;
        if (!blank(want.glyph))
            same = same && got.foreground == want.foreground && got.bold == want.bold && got.blink == want.blink;
    }
    return same ? "" : describe(got) + "; the PC has " + describe(want);
}

// The first cell of the multiplexer's record that differs from the PC's screen, or "".
std::string record_difference(const test::RecordedScreen& record, const PlayResult& pc, int colours, int first_row) {
    if (!record.complete) return "no record could be read";
    for (int r = first_row; r < 25; ++r) {
        const size_t row = static_cast<size_t>(r - first_row);
        for (int c = 0; c < 80; ++c) {
            TerminalCell want = expected_look(pc.character_at(r, c), pc.attribute_at(r, c), colours);
            if (record.low_bytes) want.glyph &= 0xFF;
            const bool recorded = row < record.rows.size() && static_cast<size_t>(c) < record.rows[row].size();
            const std::string differs = recorded ? cell_difference(record.rows[row][c], want, record.looks)
                                        : blank(want.glyph)
                                            ? ""
                                            : "not recorded; the PC has U+" + std::to_string(uint32_t(want.glyph));
            if (!differs.empty())
                return "recorded cell " + std::to_string(r) + "," + std::to_string(c) + ": " + differs;
        }
    }
    return "";
}

// The first cell the terminal around the multiplexer shows otherwise than the PC, or the cursor, or "".
std::string display_difference(const test::VtermScreen& shown, const PlayResult& pc, int colours, int first_row) {
    for (int r = first_row; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const std::string differs =
                cell_difference(shown.cell(r - first_row, c),
                                expected_look(pc.character_at(r, c), pc.attribute_at(r, c), colours), true);
            if (!differs.empty()) return "shown cell " + std::to_string(r) + "," + std::to_string(c) + ": " + differs;
        }
    const CursorPosition expected{static_cast<uint8_t>(pc.cursor.row - first_row), pc.cursor.column};
    if (!(shown.cursor() == expected))
        return "cursor " + std::to_string(shown.cursor().row) + "," + std::to_string(shown.cursor().column) +
               "; the PC has " + std::to_string(pc.cursor.row) + "," + std::to_string(pc.cursor.column);
    return "";
}

// Waits until both the record and the terminal show `pc`; the failure names what still differs.
testing::AssertionResult comes_to_show(test::MultiplexedSession& session, const PlayResult& pc, int colours,
                                       int first_row) {
    std::string differs;
    const auto same = [&] {
        differs = display_difference(session.terminal().screen(), pc, colours, first_row);
        if (differs.empty()) differs = record_difference(session.record(), pc, colours, first_row);
        return differs.empty();
    };
    if (session.terminal().wait_for(same, 10'000)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differs;
}

// A document of colours, lines wider than the page, a title, and bytes the terminal must not take raw.
std::string coloured_text() {
    std::string text;
    for (int k = 0; k < 70; ++k) {
        std::string line = "~1FLine " + std::to_string(k) + " ~4Ered~1F plain ~2Agreen ~1F and a tail that runs on " +
                           "beyond eighty columns, to be read by moving sideways ~70grey~1F end";
        if (k % 7 == 3) line += " ~CEblink~1F ~~ tilde, box \xB3\xC4\xDA\xC9\xCD\xBB and control \x01\x1B\x07 bytes";
        text += line + "\n";
    }
    return text;
}

enum class Document { coloured, licence };

struct Case {
    Multiplexer multiplexer;
    TerminalType terminal;
    int rows;
    Document document;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string term = info.param.terminal.name;
    std::erase(term, '-');
    return std::string(test::multiplexer_name(info.param.multiplexer)) + "_" + term + "_" +
           std::to_string(info.param.rows) + "_" + (info.param.document == Document::coloured ? "coloured" : "licence");
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Multiplexer multiplexer : {Multiplexer::tmux, Multiplexer::screen})
        for (const TerminalType& terminal : terminal_types)
            for (const int rows : {24, 25})
                for (const Document document : {Document::coloured, Document::licence})
                    cases.push_back({multiplexer, terminal, rows, document});
    return cases;
}

class InMultiplexer : public test::ScratchDir, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        if (test::multiplexer_binary(GetParam().multiplexer).empty())
            GTEST_SKIP() << test::multiplexer_name(GetParam().multiplexer) << " is not installed";
        if (GetParam().document == Document::licence) {
            if (!std::filesystem::exists(licence_path)) GTEST_SKIP() << licence_path << " is not there";
            path_ = licence_path;
            document_ = load_document_file(path_).image;
            search_ = "warranty";
        } else {
            path_ = (dir_ / "COLOURED.EXE").string();
            document_ = test::make_document(coloured_text(), "MULTIPLEXED");
            ASSERT_EQ(write_file_bytes(path_, image_file_bytes(*document_)), "");
            search_ = "tilde";
        }
        ASSERT_TRUE(document_);
    }

    std::vector<std::string> command() const {
        return {"env",          "-u",   "TERMCAP", std::string("TERM=") + GetParam().terminal.name, "LC_ALL=C.UTF-8",
                SELFDOC_BINARY, "view", path_};
    }

    PlayResult played(const std::string& keys) const {
        PlayOptions options;
        options.keys = keys;
        options.video_mode = GetParam().terminal.colours == 0 ? 7 : 3;
        return play(*document_, options);
    }

    std::string path_;
    std::unique_ptr<DocumentImage> document_;
    std::string search_;  // a word the document holds
};

TEST_P(InMultiplexer, EveryStepShowsThePlayersScreen) {
    struct Step {
        std::string script;  // the key as `selfdoc play` names it
        std::string bytes;   // the key as the terminal around the multiplexer sends it
    };
    // clang-format off
    const Step steps[] = {
        {"", ""}, {"<PgDn>", "\x1b[6~"}, {"<Down>", "\x1b[B"}, {"<Right>", "\x1b[C"}, {"<Up>", "\x1b[A"},
        {"<End>", "\x1b[4~"}, {"<PgUp>", "\x1b[5~"}, {"<Left>", "\x1b[D"}, {"<Home>", "\x1b[1~"},
        {"F", "F"}, {search_ + " <Enter>", search_ + "\r"}, {"T", "T"}, {"<Esc>", "\x1b"},
        {"S", "S"}, {"<PgDn>", "\x1b[6~"}};
    // clang-format on
    const Case& c = GetParam();
    test::MultiplexedSession session(c.multiplexer, dir_, c.rows, command());
    ASSERT_TRUE(session.ok());
    std::string script;
    for (const Step& step : steps) {
        script += " " + step.script;
        session.type(step.bytes);
        ASSERT_TRUE(comes_to_show(session, played(script), c.terminal.colours, c.rows == 24 ? 1 : 0))
            << "after" << script;
    }
    session.type("\x1b");
    EXPECT_TRUE(test::exited_with(session.terminal().wait_exit(), 0)) << "the multiplexer ends with the viewer";
}

INSTANTIATE_TEST_SUITE_P(Terminals, InMultiplexer, testing::ValuesIn(all_cases()), case_name);

class MultiplexerAlone : public test::ScratchDir, public testing::WithParamInterface<Multiplexer> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        if (test::multiplexer_binary(GetParam()).empty())
            GTEST_SKIP() << test::multiplexer_name(GetParam()) << " is not installed";
    }
};

// What the tier is there for: once a row's last column is written, tmux and screen count the cursor one
// column further than libvterm does, so bytes that move back from there land one column apart.
TEST_P(MultiplexerAlone, CountsTheCursorPastAWrittenLastColumn) {
    const std::string bytes = std::string(80, '0') + "\x1b[10DXY";
    test::MultiplexedSession session(GetParam(), dir_, 25, {"sh", "-c", "printf '%s' \"$0\"; read line", bytes});
    ASSERT_TRUE(session.ok());
    const auto glyph_at = [&session](size_t column) {
        const test::RecordedScreen record = session.record();
        return record.rows.empty() || record.rows[0].size() <= column ? U'?' : record.rows[0][column].glyph;
    };
    EXPECT_TRUE(session.terminal().wait_for([&] { return glyph_at(70) == U'X'; }, 10'000));
    EXPECT_EQ(glyph_at(69), U'0');
    test::VtermScreen libvterm(25, 80);
    libvterm.feed(bytes);
    EXPECT_EQ(libvterm.cell(0, 69).glyph, U'X');
}

INSTANTIATE_TEST_SUITE_P(Terminals, MultiplexerAlone, testing::Values(Multiplexer::tmux, Multiplexer::screen),
                         [](const testing::TestParamInfo<Multiplexer>& info) {
                             return std::string(test::multiplexer_name(info.param));
                         });

// The single-line piece of the same shape that the VT100 alternate character set draws for a CP437 line
// or corner, single or double; none for other bytes.
std::optional<char32_t> line_piece(uint8_t byte) {
    // clang-format off
    constexpr std::pair<uint8_t, char32_t> pieces[] = {
        {0xB3, U'│'}, {0xBA, U'│'}, {0xC4, U'─'}, {0xCD, U'─'}, {0xDA, U'┌'}, {0xC9, U'┌'}, {0xBF, U'┐'},
        {0xBB, U'┐'}, {0xC0, U'└'}, {0xC8, U'└'}, {0xD9, U'┘'}, {0xBC, U'┘'}, {0xC3, U'├'}, {0xCC, U'├'},
        {0xB4, U'┤'}, {0xB9, U'┤'}, {0xC2, U'┬'}, {0xCB, U'┬'}, {0xC1, U'┴'}, {0xCA, U'┴'}, {0xC5, U'┼'},
        {0xCE, U'┼'}};
    // clang-format on
    for (const auto& [cp437, piece] : pieces)
        if (cp437 == byte) return piece;
    return std::nullopt;
}

// Where tmux's record differs from the PC's lines and corners and its ASCII; "" when it does not.
std::string line_drawing_difference(const test::RecordedScreen& record, const PlayResult& pc) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const uint8_t byte = pc.character_at(r, c);
            const std::optional<char32_t> want = byte >= 0x20 && byte < 0x7F ? std::optional<char32_t>(byte)
                                                                             : line_piece(byte);
            if (!want) continue;
            const bool recorded = static_cast<size_t>(r) < record.rows.size() &&
                                  static_cast<size_t>(c) < record.rows[r].size();
            const char32_t got = recorded ? record.rows[r][c].glyph : U' ';
            if (got != *want)
                return "cell " + std::to_string(r) + "," + std::to_string(c) + ": U+" + std::to_string(uint32_t(got)) +
                       "; the PC has U+" + std::to_string(uint32_t(*want));
        }
    return "";
}

class AlternateCharacterSet : public test::ScratchDir, public testing::WithParamInterface<TerminalType> {};

// Without UTF-8 the boxes of a page come from the terminal's alternate character set, entered and left by
// each TERM's own strings; tmux records the cells drawn from it.
TEST_P(AlternateCharacterSet, DrawsThePagesBoxesInTmux) {
    ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
    if (test::multiplexer_binary(Multiplexer::tmux).empty()) GTEST_SKIP() << "tmux is not installed";
    const auto document = test::make_document("~1F\xDA\xC4\xC2\xBF plain \xC9\xCD\xCB\xBB\n"
                                              "~1F\xC3\xC4\xC5\xB4 text \xCC\xCD\xCE\xB9 ~4Ered\n"
                                              "~1F\xC0\xC4\xC1\xD9 \xB3\xBA \xC8\xCD\xCA\xBC\n",
                                              "BOXES");
    const std::string path = (dir_ / "BOXES.EXE").string();
    ASSERT_EQ(write_file_bytes(path, image_file_bytes(*document)), "");
    test::MultiplexedSession session(Multiplexer::tmux, dir_, 25,
                                     {"env", std::string("TERM=") + GetParam().name, "LC_ALL=C", SELFDOC_BINARY, path});
    ASSERT_TRUE(session.ok());
    PlayOptions options;
    options.video_mode = GetParam().colours == 0 ? 7 : 3;
    const PlayResult pc = play(*document, options);
    std::string differs;
    EXPECT_TRUE(session.terminal().wait_for(
        [&] { return (differs = line_drawing_difference(session.record(), pc)).empty(); }, 10'000))
        << differs;
}

INSTANTIATE_TEST_SUITE_P(Terminals, AlternateCharacterSet, testing::ValuesIn(terminal_types),
                         [](const testing::TestParamInfo<TerminalType>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace selfdoc
