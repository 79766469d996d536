// Both viewers where the 16-bit one takes paths of its own: commands nested in the lines that other
// commands draw (the stack goes back to the main loop's level), the repeat guard over such runs, the
// path T hands DOS, the edges of X and of the line scans.
#include <gtest/gtest.h>

#include "both_viewers.h"

namespace selfdoc::compare {
namespace {

std::string lines_of(int count, const std::string& line) {
    std::string text;
    for (int k = 0; k < count; ++k) text += line + " " + std::to_string(k) + "\n";
    return text;
}

// Stored bytes of a field's buffer, from its first byte.
std::vector<FieldSetting> stored_bytes(InputFieldAt f, const std::string& bytes) {
    std::vector<FieldSetting> settings;
    for (size_t i = 0; i < bytes.size(); ++i)
        settings.push_back({Field<uint8_t>{static_cast<uint16_t>(f.buffer() + i)}, static_cast<uint8_t>(bytes[i])});
    return settings;
}

// The settings with the stored search_pattern_length as well.
std::vector<FieldSetting> with_length(std::vector<FieldSetting> settings, uint8_t length) {
    settings.push_back({Field<uint8_t>{field::search_pattern_length.address}, length});
    return settings;
}

class DosViewerPaths : public AgreementTest {};

// Each D draws a line that holds the next D: hundreds of steps inside one another, deeper than the
// image's 1,024-byte stack could hold if each kept its caller's frame.
TEST_F(DosViewerPaths, CommandsNestedInTheLinesTheyDraw) {
    // clang-format off
    expect_agreement({
        {"every line steps forward", lines_of(400, "~/D down"), "<Down> <Home> <Esc>"},
        {"every line steps back", lines_of(400, "~/U up"), "<End> <Up> <PgUp> <Esc>"},
        {"steps forward into a line that goes home", lines_of(23, "~/D d") + lines_of(40, "~/T t"), "<Down> <Esc>"},
        {"steps that meet a search", lines_of(30, "~/D d") + "~/{d 3} find\n" + lines_of(30, "x"), "<PgDn> <Esc>"},
        {"steps that meet a wait", lines_of(30, "~/D d") + "~/W wait\n" + lines_of(30, "x"), "a <Esc>"},
        {"steps that meet a quit", lines_of(30, "~/D d") + "~/Q quit\n" + lines_of(30, "x"), "<Down>"},
        {"auto-scroll into steps", lines_of(30, "x") + lines_of(30, "~/D d"), "<Ctrl-S> <wait 100> <Esc>"},
        {"up and down drawing each other", "~/U up\n" + lines_of(21, "x") + "~/D down\n" + lines_of(40, "y"), "<Down> <Up> <Esc>"},
    });
    // clang-format on
}

TEST_F(DosViewerPaths, RepeatGuardOverPagesThatRedrawThemselves) {
    // clang-format off
    expect_agreement({
        {"home on the first page", "~/T top\n" + lines_of(40, "x"), "<Down> <Esc>"},
        {"a search that finds its own line", lines_of(5, "x") + "~/{FIND ME} find me\n" + lines_of(40, "y"), "<Down> <Esc>"},
        {"a marker jump onto its own page", "~#1~/1 one\n" + lines_of(40, "x"), "<PgDn> <Esc>"},
        {"to the top from the top", "~/Z z\n" + lines_of(40, "x"), "<Down> <Up> <Esc>"},
        {"a command run on every redraw", "~/X{echo again}\n" + lines_of(40, "x"), "a b <Esc>", 3, {"COMSPEC=/bin/sh"}},
    });
    // clang-format on
}

TEST_F(DosViewerPaths, WritePathAndFailures) {
    const std::string text = lines_of(30, "text ~1F with codes");
    // clang-format off
    expect_agreement({
        {"a stored name cut by a CR", text, "T <Enter> <Esc>", 3, {}, stored_bytes(field::file_name_field, "cut\rtail")},
        {"a stored name behind a zero byte", text, "T <Right> <Right> <Right> <Right> x <Enter> <Esc>", 3, {},
         stored_bytes(field::file_name_field, "ab\0cd")},
        {"a name that cannot be created", text, "T missing/dir/name <Enter> x <Down> <Esc>"},
        {"an empty name", text, "T <Enter> <Esc> <Esc>"},
        {"the same name twice", text, "T twice.txt <Enter> T <Enter> <Esc>"},
    });
    // clang-format on
}

TEST_F(DosViewerPaths, RunCommandEdges) {
    const std::string longest(123, 'e'), too_long(124, 'e');
    const std::vector<std::string> comspec{"COMSPEC=/bin/sh"};
    // clang-format off
    expect_agreement({
        {"the longest command text", "~/X{echo " + longest.substr(5) + "}\n" + lines_of(30, "x"), "a <Esc>", 3, comspec},
        {"a text one byte too long", "~/X{echo " + too_long.substr(5) + "}\n" + lines_of(30, "x"), "a <Esc>", 3, comspec},
        {"COMSPEC only as a whole name", "~/X{echo no}\n" + lines_of(30, "x"), "a <Esc>", 3, {"XCOMSPEC=/bin/sh"}},
        {"COMSPEC behind other variables", "~/X{echo yes}\n" + lines_of(30, "x"), "a <Esc>", 3,
         {"PATH=/bin", "HOME=/tmp", "COMSPEC=/bin/sh"}},
        {"X without a brace", lines_of(5, "x") + "~/Xy after\n" + lines_of(30, "x"), "<Down> <Esc>", 3, comspec},
        {"X at the end of its line", lines_of(5, "x") + "~/X{echo open\n" + lines_of(30, "x"), "a <Esc>", 3, comspec},
    });
    // clang-format on
}

TEST_F(DosViewerPaths, LineScansAtTheirEdges) {
    // clang-format off
    expect_agreement({
        {"start byte past the CR", "\n" + lines_of(40, "~#2 two needle"), "<F2> F NEEDLE <Enter> <Esc>"},
        {"scrolled past short lines", lines_of(40, "short ~#4") + std::string(60, 'w') + "~#4 far\n", "<Right> <Right> <F4> <F4> <Esc>"},
        {"a marker after a tilde and a hash", lines_of(20, "x") + "~#~#1 marker\n" + lines_of(20, "~~#1 none"), "<F1> <F1> <Esc>"},
        {"a pattern across a line end", lines_of(40, "ab") + "a\nb\n", "F AB A <Enter> <Esc>"},
        {"a stored length with no search", lines_of(40, "q"), "C C <Esc>", 3, {},
         {{Field<uint8_t>{field::search_pattern_length.address}, 2}}},
        {"go to the end of the text", lines_of(40, "x"), "N 41 <Enter> <Up> <Down> N 42 <Enter> <Esc>"},
        // The first byte is looked for two bytes at a time: places at either byte of a pair, at a line's
        // last byte, and one that would end past it.
        {"first bytes at even and odd places", lines_of(30, "x") + "xA\nxxA\nxAB\nxxAB\nxA\nB\n" + lines_of(30, "y"),
         "F A <Enter> C C C C F AB <Enter> C C F <Space> <Enter> <Esc>"},
        {"a capital's case looked for by bit 5, other bytes as they stand",
         lines_of(30, "x") + "`x @Y {z [Z\n" + lines_of(30, "y"), "F @X <Enter> F @y <Enter> F [z <Enter> F {Z <Enter> <Esc>"},
        {"a stored pattern in lower case finds nothing", lines_of(40, "ab"), "C <Esc>", 3, {},
         with_length(stored_bytes(field::search_pattern, "ab"), 2)},
        {"a stored pattern holding a CR finds nothing", lines_of(40, "ab"), "C <Esc>", 3, {},
         with_length(stored_bytes(field::search_pattern, "B\rA"), 3)},
        {"markers at the ends of lines", lines_of(30, "x") + "end ~#\n5 start\nend ~\n#5\nend~#5\n" + lines_of(30, "y"),
         "<F5> <F5> <Esc>"},
    });
    // clang-format on
}

// Every redraw of a field sets the cursor before each cell's write; the PC's own BIOS does not keep AL
// across the cursor call, so the character is loaded for the write after it.
TEST_F(DosViewerPaths, FieldRedrawsOverABiosThatKeepsOnlyWhatItPromises) {
    const std::string text = lines_of(60, "needle");
    expect_agreement({
        {"a field drawn again after a backspace", text, "F a b <Bksp> <Esc> <Esc>"},
        {"a search pattern shown by the next prompt", text, "F needle <Enter> F <Esc> <Esc>"},
        {"a file name shown by the next prompt", text, "T out <Enter> T <Esc> <Esc>"},
        {"a line number drawn again after a delete", text, "N 1 2 <Left> <Del> <Esc> <Esc>"},
    });
}

TEST_F(DosViewerPaths, EditorAtItsEdges) {
    const std::string text = lines_of(60, "line");
    expect_agreement({
        {"insert into a full field", text, "N 1234 <Home> <Ins> 9 <Enter> <Esc>"},
        {"overwrite past the end and back", text, "F ab <Right> <Right> <Left> <Left> <Left> c <Enter> <Esc>"},
        {"typed control characters and high bytes", text, "F <key 00 1C> <key 00 7F> <key 00 80> <Enter> <Esc>"},
        {"backspace at the first cell", text, "N <Bksp> <Del> 5 <Enter> <Esc>"},
        {"insert mode carries to the next prompt", text, "F <Ins> x <Esc> N 12 <Home> 3 <Enter> <Esc>"},
    });
}

}  // namespace
}  // namespace selfdoc::compare
