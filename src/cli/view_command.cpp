// selfdoc view and the bare command: a document shown in the terminal; and the whole usage text.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/subcommands.h"
#include "front/sample_document.h"
#include "front/terminal.h"
#include "image/document_file.h"
#include "image/image_reader.h"
#include "image/native_image.h"

namespace selfdoc::cli {
namespace {

constexpr const char* view_help =
    "usage: selfdoc [view] FILE [--printer CMD]\n"
    "Shows FILE in the terminal as the PC showed it: an image file, a native self-displaying\n"
    "executable, or a text file packed on the fly. The terminal needs at least 80x25.\n"
    "\n"
    "  --printer CMD   the command that receives printer output (LPT1, LPT2, PRN) on its\n"
    "                  standard input (default lp)\n"
    "  -h, --help      this text\n";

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

struct ViewLine {
    bool help = false;
    std::optional<std::string> file;
    TerminalOptions options;
    std::string error;  // a usage error, when not empty
};

ViewLine parse_view(Args args) {
    ViewLine line;
    bool options_end = false;
    for (size_t next = 0; next < args.size() && line.error.empty();) {
        const std::string_view word = args[next++];
        if (!options_end && (word == "-h" || word == "--help")) {
            line.help = true;
        } else if (!options_end && word == "--") {
            options_end = true;
        } else if (!options_end && word.starts_with("--printer")) {
            if (word.starts_with("--printer=")) line.options.printer_command = std::string(word.substr(10));
            else if (word != "--printer") line.error = "unknown option " + std::string(word);
            else if (next == args.size()) line.error = "--printer needs a command";
            else line.options.printer_command = std::string(args[next++]);
        } else if (!options_end && word.size() > 1 && word.front() == '-') {
            line.error = "unknown option " + std::string(word);
        } else if (line.file) {
            line.error = "one FILE only";
        } else {
            line.file = std::string(word);
        }
    }
    if (line.error.empty() && !line.help && !line.file) line.error = "FILE is missing";
    return line;
}

// FILE as the viewer takes it: a native executable's appended image, an image, or a text packed now.
LoadedDocument load_for_viewing(const std::string& path) {
    const auto appended = read_appended_image(path);
    if (!appended.bytes.empty()) return read_image_file(appended.bytes, path);
    return load_document_file(path);
}

int show(LoadedDocument loaded, const TerminalOptions& options) {
    if (!loaded.image) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return exit_bad_input;
    }
    return view_in_terminal(*loaded.image, options);
}

}  // namespace

int view_command(Args args) {
    const auto line = parse_view(args);
    if (line.help) return std::fputs(view_help, stdout), exit_ok;
    if (!line.error.empty()) {
        std::fprintf(stderr, "selfdoc view: %s\nTry 'selfdoc view --help'.\n", line.error.c_str());
        return exit_usage;
    }
    return show(load_for_viewing(*line.file), line.options);
}

int default_command() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string name = ec ? std::string("selfdoc") : self.string();
    if (auto carried = load_carried_document("/proc/self/exe", name)) return show(std::move(*carried), {});
    return show(sample_document(), {});
}

void print_usage() { std::fputs(usage_text, stdout); }

}  // namespace selfdoc::cli
