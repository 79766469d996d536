// selfdoc watch: a text viewed in the terminal, packed again and redrawn whenever it changes.
#include <string>

#include "authoring/watch.h"
#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/subcommands.h"

namespace selfdoc::cli {
namespace {

constexpr Option<TerminalOptions> watch_options[] = {
    {"--printer", "", "CMD", "the command that receives printer output (LPT1, LPT2, PRN) on its\nstandard input (default lp)",
     [](TerminalOptions& options, const std::string& value) { options.printer_command = value; return std::string(); }},
    {"--mouse", "", "", "the mouse wheel scrolls the page, three lines a notch",
     [](TerminalOptions& options, const std::string&) { options.mouse = true; return std::string(); }},
};

constexpr CommandSyntax<TerminalOptions> watch_syntax{
    "watch", "watch TEXT [--printer CMD] [--mouse]",
    "Views TEXT in the terminal as `selfdoc view` does and, whenever the file changes, packs it again\n"
    "and redraws the page at the same top line and column. A text that no longer packs keeps the last\n"
    "good page, with the reason on the status row, until it packs again. Esc ends it.\n",
    "TEXT", 1, 1, watch_options};

}  // namespace

int watch_command(Args args) {
    TerminalOptions options;
    const CommandWords words = read_command_words(watch_syntax, args, options);
    if (const auto code = ended_by_words(watch_syntax, words)) return *code;
    const std::string path = words.operands[0];
    if (path == standard_input_operand) return usage_error("watch", "TEXT must be a file that can change");
    const LoadedDocument first = document_of(path);
    if (!first.image) return bad_input(first.error);
    return watch_document(path, *first.image, [&path] { return document_of(path); }, options);
}

}  // namespace selfdoc::cli
