// The values that several subcommands' options share, read in one way: numbers, video modes, tick limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "front/headless/player.h"
#include "text/number_text.h"

namespace selfdoc::cli {

// Each takes an option's value into `options`; the usage error, empty when the value is good.
std::string take_video_mode(PlayOptions& options, const std::string& value);
std::string take_max_ticks(PlayOptions& options, const std::string& value);
// --tabs N: the tab stop, 0 (tabs kept as they are) to 80.
std::string take_tab_stop(int& tab_stop, const std::string& value);
// --plain or --markup: `chosen` set, unless `other` is already, which is the usage error.
std::string take_text_reading(bool& chosen, bool other);

// --plain, --markup and --tabs N of the commands that pack a text on the fly, into the line's `text`.
// clang-format off
template <typename Line>
inline constexpr Option<Line> plain_text_option{
    "--plain", "", "",
    "a text's tildes stay tildes: nothing in it acts as markup (standard input is read so unless --markup)",
    [](Line& line, const std::string&) { return take_text_reading(line.text.plain, line.text.markup); }};
template <typename Line>
inline constexpr Option<Line> markup_text_option{
    "--markup", "", "",
    "a text's tildes are its markup, even where they look like those of a plain text, as in ~/.profile "
    "(without --plain or --markup, a file whose tildes look so is read as plain text)",
    [](Line& line, const std::string&) { return take_text_reading(line.text.markup, line.text.plain); }};
template <typename Line>
inline constexpr Option<Line> tab_stop_option{
    "--tabs", "", "N", "a text's tabs reach the next multiple of N columns (default 8; 0 keeps them)",
    [](Line& line, const std::string& value) { return take_tab_stop(line.text.tab_stop, value); }};

// --printer CMD and --mouse of the commands that show a document in the terminal, into the line's
// `terminal` options.
template <typename Line>
inline constexpr Option<Line> printer_option{
    "--printer", "", "CMD", "the command that receives printer output (LPT1, LPT2, PRN) on its\nstandard input (default lp)",
    [](Line& line, const std::string& value) { line.terminal.printer_command = value; return std::string(); }};
template <typename Line>
inline constexpr Option<Line> mouse_option{
    "--mouse", "", "",
    "the mouse wheel scrolls the page, three lines a notch (off by default,\nso that the terminal's own selection keeps working)",
    [](Line& line, const std::string&) { line.terminal.mouse = true; return std::string(); }};
// clang-format on

}  // namespace selfdoc::cli
