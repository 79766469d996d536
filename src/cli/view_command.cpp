// selfdoc view and the bare command: a document shown in the terminal; and the whole usage text.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/messages.h"
#include "cli/subcommands.h"
#include "front/sample_document.h"
#include "front/terminal.h"
#include "image/document_file.h"
#include "image/image_reader.h"
#include "image/native_image.h"

namespace selfdoc::cli {
namespace {

constexpr const char* usage_text =
    "usage: selfdoc [view] FILE [--printer CMD]\n"
    "       selfdoc pack TEXT -o OUT [--native] [--title T] [--encoding utf8|cp437] [...]\n"
    "       selfdoc unpack IMAGE [-o FILE] [--utf8]\n"
    "       selfdoc info IMAGE\n"
    "       selfdoc play FILE --keys SCRIPT [--mode N] [--env NAME=VALUE]... [--json] [--max-ticks T]\n"
    "       selfdoc --help | --version\n"
    "\n"
    "selfdoc shows self-displaying documents, a text and its viewer in one file, in a terminal\n"
    "exactly as the PC showed them, builds them, and runs them headless.\n"
    "\n"
    "  selfdoc               the document carried by this executable, else the built-in sample\n"
    "  selfdoc [view] FILE   view FILE in the terminal\n"
    "  selfdoc pack          build an image from a text: DOS MZ, or --native for a Linux executable\n"
    "  selfdoc unpack        the stored text of an image, byte for byte\n"
    "  selfdoc info          an image's fields, sizes and flags, and whether it is valid\n"
    "  selfdoc play          run a document headless with a key script; print the screen or JSON\n"
    "\n"
    "Keys: PgUp PgDn Up Down scroll, Left Right move sideways, Home End, F1-F10 jump to the\n"
    "document's markers, F find, C find again, N go to line, T write to a file or printer,\n"
    "Ctrl+S or Alt+S scroll by itself (U backward; Ins faster, Del slower, Space pause),\n"
    "S switch direct video output, Esc quit.\n"
    "\n"
    "Exit codes: 0 success, 1 usage error, 2 bad input file.\n"
    "'selfdoc COMMAND --help' describes each command.\n";

constexpr Option<TerminalOptions> view_options[] = {
    {"--printer", "", "CMD",
     "the command that receives printer output (LPT1, LPT2, PRN) on its\nstandard input (default lp)",
     [](TerminalOptions& options, const std::string& value) { return options.printer_command = value, std::string(); }},
};

constexpr CommandSpec<TerminalOptions> view_spec{
    "view", "[view] FILE [--printer CMD]",
    "Shows FILE in the terminal as the PC showed it: an image file, a native self-displaying\n"
    "executable, or a text file packed on the fly. The terminal needs at least 80x25.\n",
    "FILE", 1, 1, view_options};

// FILE as the viewer takes it: a native executable's appended image, an image, or a text packed now.
LoadedDocument load_for_viewing(const std::string& path) {
    const auto appended = read_appended_image(path);
    if (!appended.bytes.empty()) return read_image_file(appended.bytes, path);
    return load_document_file(path);
}

int show(LoadedDocument loaded, const TerminalOptions& options) {
    if (!loaded.image) return bad_input(loaded.error);
    return view_in_terminal(*loaded.image, options);
}

}  // namespace

int view_command(Args args) {
    TerminalOptions options;
    const CommandWords words = read_command_words(view_spec, args, options);
    if (words.help) return print_help(help_text(view_spec));
    if (!words.error.empty()) return usage_error("view", words.error);
    return show(load_for_viewing(words.operands[0]), options);
}

int default_command() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    const std::string name = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string("selfdoc");
    const auto appended = read_appended_image("/proc/self/exe");
    if (!appended.bytes.empty()) return show(read_image_file(appended.bytes, name), {});
    return show(sample_document(), {});
}

int print_help(std::string_view text) {
    write_all(stdout, text);
    return finish_standard_output(exit_ok);
}

int print_usage() { return print_help(usage_text); }

}  // namespace selfdoc::cli
