// The subcommands of the selfdoc command; each takes the words after its name and returns the exit code.
#pragma once

#include <span>
#include <string_view>

namespace selfdoc::cli {

using Args = std::span<const std::string_view>;

// Exit codes of the command line.
inline constexpr int exit_ok = 0;
inline constexpr int exit_usage = 1;
inline constexpr int exit_bad_input = 2;

int view_command(Args args);  // view FILE
int default_command();        // no arguments: the carried document, else the built-in sample
int pack_command(Args args);
int unpack_command(Args args);
int info_command(Args args);
int play_command(Args args);
int lint_command(Args args);   // lint FILE
int shot_command(Args args);   // shot FILE -o OUT
int watch_command(Args args);  // watch TEXT

int print_usage();                      // the whole --help text; the exit code
int print_help(std::string_view text);  // a help text on standard output; the exit code

}  // namespace selfdoc::cli
