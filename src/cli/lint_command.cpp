// selfdoc lint: the findings about a document, as editors and tools read them.
#include <cstdio>
#include <optional>
#include <string>

#include "authoring/lint.h"
#include "cli/subcommands.h"
#include "image/host_file.h"

namespace selfdoc::cli {
namespace {

constexpr const char* lint_help =
    "usage: selfdoc lint FILE [--format text|json]\n"
    "Reads FILE (a text, an image or a native executable) as the viewer reads it and reports what an\n"
    "author should see, one finding a line as FILE:LINE:COLUMN: error|warning: MESSAGE: characters\n"
    "CP437 lacks, tabs, codes behind the 80th column, unknown commands, braces that never close, texts\n"
    "over their bounds, commands that repeat until the repeat guard stops them, jumps with no marker,\n"
    "hidden text with no N, X (it needs COMSPEC), colour codes of one digit, a text too large.\n"
    "Exit code 0 when no error was found (warnings may be printed), 2 when there is one.\n"
    "\n"
    "  --format text|json   the findings as lines (default) or as one JSON object\n"
    "  -h, --help           this text\n";

struct LintLine {
    bool help = false;
    bool json = false;
    std::optional<std::string> file;
    std::string error;
};

LintLine parse_lint(Args args) {
    LintLine line;
    for (size_t next = 0; next < args.size() && line.error.empty();) {
        const std::string_view word = args[next++];
        if (word == "-h" || word == "--help") {
            line.help = true;
        } else if (word == "--format" || word.starts_with("--format=")) {
            std::string_view value = word.size() > 8 ? word.substr(9) : "";
            if (word.size() == 8) value = next < args.size() ? args[next++] : "";
            if (value == "json") line.json = true;
            else if (value != "text") line.error = "--format needs text or json";
        } else if (word.size() > 1 && word[0] == '-') {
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

}  // namespace

int lint_command(Args args) {
    const LintLine line = parse_lint(args);
    if (line.help) return std::fputs(lint_help, stdout), exit_ok;
    if (!line.error.empty()) {
        std::fprintf(stderr, "selfdoc lint: %s\nTry 'selfdoc lint --help'.\n", line.error.c_str());
        return exit_usage;
    }
    const FileBytes file = read_file_bytes(*line.file);
    if (!file.ok()) {
        std::fprintf(stderr, "%s\n", file.error.c_str());
        return exit_bad_input;
    }
    const LintReport report = lint_document(file.bytes);
    const std::string out = line.json ? lint_json(report, *line.file) : lint_text(report, *line.file);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return report.has_error() ? exit_bad_input : exit_ok;
}

}  // namespace selfdoc::cli
