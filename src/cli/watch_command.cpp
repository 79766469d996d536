// selfdoc watch: a text viewed in the terminal, packed again and redrawn whenever it changes.
#include <string>

#include "authoring/watch.h"
#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"

namespace selfdoc::cli {
namespace {

struct WatchLine {
    TerminalOptions terminal;
    TextLoading text;
};

// clang-format off
constexpr Option<WatchLine> watch_options[] = {
    printer_option<WatchLine>, mouse_option<WatchLine>, plain_text_option<WatchLine>, markup_text_option<WatchLine>,
    tab_stop_option<WatchLine>,
};

constexpr CommandSyntax<WatchLine> watch_syntax{
    "watch", "watch TEXT [--printer CMD] [--mouse] [--plain | --markup] [...]",
    "Views TEXT in the terminal as `selfdoc view` does and, whenever the file changes, packs it again\n"
    "and redraws the page at the same top line and column. A text that no longer packs keeps the last\n"
    "good page, with the reason on the status row, until it packs again. Esc ends it.\n",
    "TEXT", 1, 1, watch_options};
// clang-format on

}  // namespace

int watch_command(Args args) {
    auto [line, operands, ended] = parse_command(watch_syntax, args);
    if (ended) return *ended;
    const std::string path = operands[0];
    // The text is loaded anew after each change, and standard input can't be read a second time.
    if (path == standard_input_operand) return usage_error("watch", "TEXT must be a file that can change");
    const TextLoading text = line.text;  // a structured binding, which a lambda may not capture
    LoadedDocument last = regular_document_of(path, text);
    if (!last.image) return bad_input(last.error);
    // Moves the image out but leaves `plain` and `slip` in `last`, which are still needed below;
    // last.image must not be used from here on.
    const auto first = std::move(last.image);
    // Set once, from the first load: the reloading lambda does not touch it when a later version
    // of the text reads differently.
    line.terminal.pager_keys = last.plain;
    const int code = watch_document(
        path, *first,
        [&] {
            LoadedDocument next = regular_document_of(path, text);
            // Only a load that gave an image updates the slip, so the report at the end describes
            // the last text that packed. A failed load is still returned, with its error.
            if (next.image) last.slip = next.slip;
            return next;
        },
        line.terminal);
    report_plain_reading(path, last.slip);
    return code;
}

}  // namespace selfdoc::cli
